// libFuzzer target for the language text table reader: any bytes, read as a table of the game
// texts' size, must neither crash nor read outside their data, keep the table's size, and leave
// no text longer than a cut line.

#include "GameEngine/Managers/LanguageTextTable.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Ogre::UTFString> table(454, Ogre::UTFString(" "));
    const LanguageTextTableResult result = readLanguageTextTable(text, table, "fuzz");
    if (table.size() != 454 || result.stored > table.size())
        __builtin_trap();
    // A cut line holds at most as many characters as its bytes (a line break expands from two).
    for (const Ogre::UTFString& entry : table)
        if (entry.size() > maximumLanguageLineBytes)
            __builtin_trap();
    return 0;
}
