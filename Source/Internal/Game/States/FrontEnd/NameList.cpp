/*
 * Matches names byte by byte after tolower() and hands back the list's own spelling, the first
 * match winning.
 */
#include "Game/States/FrontEnd/NameList.h"

#include <algorithm>
#include <cctype>

namespace
{
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    // The size test comes first because std::equal reads b as far as a is long; unsigned char
    // keeps tolower() within its allowed range.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}

std::string findName(const std::vector<std::string>& names, const std::string& wanted)
{
    for (const std::string& name : names)
        if (sameIgnoringCase(name, wanted))
            return name;
    return std::string();
}

std::string joinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}
