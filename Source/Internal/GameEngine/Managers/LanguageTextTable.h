#pragma once
// Reading a language text table: a UTF-8 text file (the files carry ".png" names) whose n-th
// kept line is text n of that language. Shared by EngineLanguage and GameLanguage.

#include <OgreUTFString.h>

#include <cstddef>
#include <string>
#include <vector>

struct LanguageTextTableResult
{
    bool opened = false;   // the file could be read
    size_t stored = 0;     // entries filled from the file, from entry 0 on
    size_t dropped = 0;    // kept lines beyond the table's size, not stored
    size_t cut = 0;        // lines cut to maximumLanguageLineBytes
    size_t malformed = 0;  // stored texts that were not UTF-8 (their bad bytes became U+FFFD)
    size_t firstMalformed = 0;
};

// The shipped tables are a few kilobytes with lines under a few hundred bytes; a file past these
// bounds is refused, a line past them cut (a huge text would only slow every screen drawing it).
constexpr size_t maximumLanguageFileBytes = 1024 * 1024;
constexpr size_t maximumLanguageLineBytes = 1024;

// Fills table entries in order from the text: an optional UTF-8 byte-order mark is skipped,
// lines end at LF (a CR before it is dropped), empty lines and lines starting with "//" are
// skipped, a backslash followed by 'n' becomes a line break. Entries past the last kept line
// keep their value; lines beyond the table's size are dropped and counted, lines longer than
// maximumLanguageLineBytes are cut at a character's start. Malformed UTF-8 becomes U+FFFD.
// `source` names the text in the one log line written for each fault: lines dropped, lines cut,
// fewer texts than the table holds (none at all included), texts that are not UTF-8.
LanguageTextTableResult readLanguageTextTable(const std::string& text, std::vector<Ogre::UTFString>& table,
                                              const std::string& source);

// The same on a file; a file that is missing, cannot be opened, is not a regular file or is
// larger than maximumLanguageFileBytes leaves the table as it was, with a log line.
LanguageTextTableResult loadLanguageTextTable(const std::string& path, std::vector<Ogre::UTFString>& table);

// UTF-8 to a shown text; never throws, invalid or cut-off sequences become U+FFFD (and clear
// *clean when given).
Ogre::UTFString utf8ToUtfString(const std::string& text);
Ogre::UTFString utf8ToUtfString(const std::string& text, bool* clean);

// Per language id: the font its texts use ("Latin", or "MultiLanguage" for ids 5 and 6) and
// the text file, prefix + id + ".png". An id outside 0 to 7 gives language 0's.
const std::string& languageFontName(int id);
std::string languageTextFile(const std::string& prefix, int id);

// True when the id names one of the eight languages.
inline bool isLanguageId(int id) { return id >= 0 && id < 8; }
