/*
 * Turns a text file with one entry per line into a table of OGRE strings whose size the caller has
 * set beforehand. The loader checks the file and reads it whole into memory, then hands the bytes
 * to the table reader, which cuts, expands and decodes each line and stores it in the next slot.
 * Bad input does not stop the work: undecodable bytes become replacement marks, and surplus, cut
 * or malformed lines are counted and logged at the end. The table is never resized here, and slots
 * that get no line keep what they held.
 */
#include "GameEngine/Managers/LanguageTextTable.h"

#include "GameEngine/Managers/LogManager.h"
#include "Platform/Platform.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr Ogre::UTFString::unicode_char replacementCharacter = 0xFFFD;

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot start one.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms, and F5 upwards because
    // they would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Cuts a line to at most maximumLineBytes, at the start of a UTF-8 sequence. True when cut.
bool cutLongLine(std::string& line)
{
    if (line.size() <= maximumLanguageLineBytes)
        return false;
    // line[end] is the first byte to go. If it continues a sequence, the cut moves back to that
    // sequence's lead byte, so the whole character goes: a three-byte character starting one byte
    // before the limit is dropped and the line ends one byte short of the limit.
    size_t end = maximumLanguageLineBytes;
    while (end > 0 && isContinuation(static_cast<unsigned char>(line[end])))
        --end;
    line.resize(end);
    return true;
}

void logTableLine(const std::string& text)
{
    Platform::outputDebugString(text + "\n");
    logLine(text);
}

std::string expandLineBreaks(const std::string& line)
{
    std::string expanded;
    expanded.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i)
    {
        // A backslash not followed by n, or at the end of the line, stays as it is. There is no
        // escape for the backslash itself: two backslashes and an n give one backslash and a line
        // break.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n')
        {
            expanded += '\n';
            ++i;
        }
        else
        {
            expanded += line[i];
        }
    }
    return expanded;
}
}

Ogre::UTFString utf8ToUtfString(const std::string& text) { return utf8ToUtfString(text, nullptr); }

Ogre::UTFString utf8ToUtfString(const std::string& text, bool* clean)
{
    // OGRE's own UTF-8 reader throws on bad lead bytes and reads past a cut-off sequence, so
    // decoding is done here and the string is built from whole code points.
    if (clean)
        *clean = true;
    Ogre::UTFString result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        const size_t length = sequenceLength(lead);
        // The length test must come before the continuation bytes are read, as it keeps bytes[i +
        // k] inside the text. A cut-off E2 82 at the end gives two marks, one for each byte.
        if (length == 0 || i + length > size)
        {
            if (clean)
                *clean = false;
            result.push_back(replacementCharacter);
            ++i;
            continue;
        }
        if (length == 1)
        {
            result.push_back(static_cast<Ogre::UTFString::unicode_char>(lead));
            ++i;
            continue;
        }
        // The shift leaves just the payload bits of the lead byte: masks 1F, 0F and 07 for lengths
        // 2, 3 and 4. E2 82 AC gives 2, then 82, then 20AC (hexadecimal), the euro sign.
        Ogre::UTFString::unicode_char codePoint = lead & (0x7F >> length);
        bool valid = true;
        for (size_t k = 1; k < length; ++k)
        {
            if (!isContinuation(bytes[i + k]))
            {
                valid = false;
                break;
            }
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static const Ogre::UTFString::unicode_char smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 80 decodes to 0, below the 0x800 that three bytes must reach, and ED A0 80 gives
        // the surrogate D800; both are refused.
        if (valid && (codePoint < smallest[length] || codePoint > 0x10FFFF ||
                      (codePoint >= 0xD800 && codePoint <= 0xDFFF)))
            valid = false;
        if (!valid)
        {
            if (clean)
                *clean = false;
            result.push_back(replacementCharacter);
            // Only the lead byte is skipped, so good characters after it survive: E2 41 42 becomes
            // a mark, then "A" and "B".
            ++i;
            continue;
        }
        result.push_back(codePoint);
        i += length;
    }
    return result;
}

LanguageTextTableResult readLanguageTextTable(const std::string& text, std::vector<Ogre::UTFString>& table,
                                              const std::string& source)
{
    // The opened flag is set even for empty text; it says that there was text to read, not that
    // any entry was stored.
    LanguageTextTableResult result;
    result.opened = true;

    size_t position = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        position = 3;

    while (position < text.size())
    {
        size_t end = text.find('\n', position);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(position, end - position);
        // For a last line without a line break this lands one past the size, which ends the loop.
        position = end + 1;

        // Must come before the empty test, or a blank line of a CRLF file would take a slot.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Skipped lines take no slot, so a table index counts text lines only: "// a", "One", "",
        // "Two" fill entries 0 and 1. A line holding just a space is a text.
        if (line.empty() || line.compare(0, 2, "//") == 0)
            continue;
        // The limit applies to the bytes in the file, before line breaks are expanded. Surplus
        // lines that are dropped below are counted here too.
        if (cutLongLine(line))
            ++result.cut;

        // Reading goes on after the table is full so that the log can give the full number of
        // surplus lines.
        if (result.stored >= table.size())
        {
            ++result.dropped;
            continue;
        }
        bool clean = true;
        table[result.stored++] = utf8ToUtfString(expandLineBreaks(line), &clean);
        // The index is noted for the first malformed text only; stored has already moved on, hence
        // the minus one.
        if (!clean && result.malformed++ == 0)
            result.firstMalformed = result.stored - 1;
    }

    // A table that is empty, cut short or not UTF-8 shows blanks or marks in place of its texts:
    // the file is named, with what stays blank.
    if (result.stored == 0 && !table.empty())
        logTableLine("Language text table " + source + " holds no texts; all " + std::to_string(table.size()) +
                     " stay blank");
    else if (result.stored < table.size())
        logTableLine("Language text table " + source + " holds only " + std::to_string(result.stored) + " of its " +
                     std::to_string(table.size()) + " texts; texts " + std::to_string(result.stored) + " to " +
                     std::to_string(table.size() - 1) + " stay blank");
    if (result.malformed > 0)
        logTableLine("Language text table " + source + " has " + std::to_string(result.malformed) +
                     " text(s) that are not UTF-8, the first text " + std::to_string(result.firstMalformed) +
                     "; their bad bytes show as replacement marks");

    if (result.dropped > 0)
    {
        std::ostringstream message;
        message << "Language text table " << source << " has " << result.dropped
                << " line(s) more than its " << table.size() << " entries; they are ignored";
        logTableLine(message.str());
    }
    if (result.cut > 0)
        logTableLine("Language text table " + source + " has " + std::to_string(result.cut) + " line(s) longer than " +
                     std::to_string(maximumLanguageLineBytes) + " bytes; they are cut there");
    return result;
}

LanguageTextTableResult loadLanguageTextTable(const std::string& path, std::vector<Ogre::UTFString>& table)
{
    // Only a regular file of a sane size is read: a folder fails the read, and a pipe or a
    // device would wait for a writer or read for ever. The open must not wait either.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        if (errno == ENOENT)
            logTableLine("Language text table " + path + " is missing; its texts stay blank");
        else
            logTableLine("Language text table " + path + " cannot be opened (" + std::strerror(errno) +
                         "); its texts stay blank");
        return LanguageTextTableResult();
    }
    // The open descriptor is examined rather than the path, so the checks apply to the very file
    // that is read. The size check comes before the buffer is allocated and so bounds it.
    struct stat status;
    std::string refusal;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        refusal = "is not a regular file";
    else if (static_cast<unsigned long long>(status.st_size) > maximumLanguageFileBytes)
        refusal = "is larger than " + std::to_string(maximumLanguageFileBytes) + " bytes";
    std::string text;
    if (refusal.empty())
    {
        text.resize(static_cast<size_t>(status.st_size));
        size_t filled = 0;
        while (filled < text.size())
        {
            // One read may deliver less than asked for, so the loop continues from where it
            // stopped.
            const ssize_t got = ::read(descriptor, &text[filled], text.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                if (got < 0)
                    refusal = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            filled += static_cast<size_t>(got);
        }
        // If the file ended before its reported size, this removes the unfilled zero bytes, which
        // would otherwise be decoded as text.
        text.resize(filled);
    }
    ::close(descriptor);
    // A read error discards the part already read, leaving the table untouched.
    if (!refusal.empty())
    {
        logTableLine("Language text table " + path + " " + refusal + "; its texts stay blank");
        return LanguageTextTableResult();
    }
    return readLanguageTextTable(text, table, path);
}

const std::string& languageFontName(int id)
{
    static const std::string latin = "Latin";
    static const std::string multiLanguage = "MultiLanguage";
    // Every other id, even one out of range, gets "Latin". The strings are static, so the returned
    // reference stays valid.
    return (id == 5 || id == 6) ? multiLanguage : latin;
}

std::string languageTextFile(const std::string& prefix, int id)
{
    // With the prefix "text", id 3 gives "text3.png" and an invalid id falls back to "text0.png".
    return prefix + std::to_string(isLanguageId(id) ? id : 0) + ".png";
}
