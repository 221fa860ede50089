/*
 * Checks and repairs the text fields of saved records, turns the digits in a text into weighted
 * sums, and carries out the file steps around saving. Stamps pass isDateText and isTimeText for
 * their shape, and clampFutureStamp then holds them against the local clock with the help of
 * dateValue. The only state kept between calls is the step hook, which removeFile, renameFile and
 * keepRefused reach through fileStep just before they change anything on disk.
 */
#include "Game/Rules/RecordText.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "Platform/LocalDateTime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <system_error>
#include <filesystem>
#include <vector>

namespace RecordText
{
namespace
{
std::string twoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The C library's atoi without its undefined behaviour on overflow: digits accumulate in 64
// bits and the result is cut to 32 bits, as a 32-bit accumulation wraps.
int32_t leadingNumber(const char* text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    bool negative = false;
    // One sign at most is consumed, so "--5" gives 0.
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10u + static_cast<uint32_t>(*text++ - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The sign is dropped before weighting, so "-05" with weight 11 gives 55. Working in unsigned lets
// the lowest 32-bit number be negated without overflow. The product wraps at 32 bits and is then
// read as signed, so large runs can give a negative result: 200000000 * 11 becomes -2094967296.
int64_t weighted(const char* text, int32_t weight)
{
    const int32_t number = leadingNumber(text);
    const uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    return static_cast<int64_t>(static_cast<int32_t>(magnitude * static_cast<uint32_t>(weight)));
}
} // namespace

std::string currentDate()
{
    const LocalDateTime now = LocalDateTime::now();
    return std::to_string(now.year) + "-" + twoDigits(now.month) + "-" + twoDigits(now.day);
}

void addNote(std::string& notes, const std::string& note)
{
    notes += (notes.empty() ? "" : ", ") + note;
}

// A date that is not well formed has the value -1 and so never counts as future. Times are
// compared as strings, which orders them correctly because each field has two digits; they matter
// only when the dates are equal. Date and time are replaced together, so the stamp stays one
// moment.
void clampFutureStamp(std::string& date, std::string& time, std::string& notes)
{
    const std::string today = currentDate();
    const std::string now = currentTime();
    const int64_t saved = dateValue(date);
    const int64_t current = dateValue(today);
    if (saved > current || (saved == current && time > now))
    {
        addNote(notes, "the stamp " + date + " " + time + " lies in the future and is taken as now");
        date = today;
        time = now;
    }
}

std::string currentTime()
{
    const LocalDateTime now = LocalDateTime::now();
    return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

// Starts a number at every position, not once per run, so "2024" counts as 2024, 24, 24 and 4. A
// position on a separator gives 0 for a colon, while a dash is taken as a sign and counts the
// number after it once more.
int64_t weightedDigitRuns(const std::string& text, int32_t weight)
{
    int64_t sum = 0;
    for (size_t position = 0; position < text.size(); ++position)
        sum += weighted(text.c_str() + position, weight);
    return sum;
}

int64_t weightedLeadingNumber(const std::string& text, int32_t weight)
{
    return weighted(text.c_str(), weight);
}

// The width is the number of digits in count, so 7 of 100 gives "007" and 7 of 12 gives "07". A
// count of 0 or less gives width 1, and a value wider than that is not cut.
std::string paddedNumber(int value, int count)
{
    const int width = count > 0 ? static_cast<int>(std::floor(std::log10(static_cast<double>(count)))) + 1 : 1;
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

namespace
{
FileStepHook stepHook = nullptr;
}

void setFileStepHook(FileStepHook hook)
{
    stepHook = hook;
}

// Does nothing while no hook is set. The hook hears of a step before it happens, not of its
// outcome.
void fileStep(const char* step, const std::string& path)
{
    if (stepHook)
        stepHook(step, path);
}

bool removeFile(const std::string& path)
{
    fileStep("remove", path);
    // A file that is already gone counts as removed.
    if (std::remove(path.c_str()) == 0 || errno == ENOENT)
        return true;
    logLine("Could not remove \"" + path + "\": " + std::strerror(errno));
    return false;
}

bool isOversized(const std::string& path, const std::string& instead)
{
    struct stat status;
    // A missing path or one that is not a regular file gives false, so the caller's own load deals
    // with it. A file of exactly the largest size still passes.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= XmlFile::largestKeptFile)
        return false;
    logLine("\"" + path + "\" is " + std::to_string(status.st_size) + " bytes, more than the " +
            std::to_string(XmlFile::largestKeptFile) + " such a file holds: it is left as it is and " + instead);
    return true;
}

int removeSaveLeftovers(const std::string& path)
{
    const int removed = XmlDocument::removeStaleTemporaryFiles(path);
    if (removed > 0)
        logLine("\"" + path + "\": " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                " of a save that was stopped removed");
    return removed;
}

bool renameFile(const std::string& source, const std::string& target)
{
    fileStep("rename", source);
    if (std::rename(source.c_str(), target.c_str()) == 0)
        return true;
    // A missing source returns false without a log line, so the caller learns of it only from the
    // result.
    if (errno != ENOENT)
        logLine("Could not rename \"" + source + "\" to \"" + target + "\": " + std::strerror(errno));
    return false;
}

bool fileExists(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

// True also means that there was no regular file to keep. The rename replaces an earlier ".bad"
// file, so only the latest refused one remains.
bool keepRefused(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return true;
    const std::string kept = path + ".bad";
    fileStep("rename", path);
    if (std::rename(path.c_str(), kept.c_str()) != 0)
    {
        logLine("Could not keep the refused file \"" + path + "\" as \"" + kept + "\": " + std::strerror(errno));
        return false;
    }
    logLine("The refused file \"" + path + "\" is kept as \"" + kept + "\"");
    return true;
}

// Moves the files in use down to the lowest places and returns the first free one; count must be
// at least 1. With count 4 and places 1 and 3 in use, it calls move(1, 0) and move(3, 1) and
// returns 2.
int closeRotationGaps(int count, const std::function<bool(int)>& present, const std::function<void(int, int)>& move)
{
    std::vector<int> places;
    for (int place = 0; place < count; ++place)
        if (present(place))
            places.push_back(place);
    // With every place taken, the lowest is given up: for count 3 the calls are move(1, 0) and
    // move(2, 1), and place 2 becomes free. The move has to replace what lies at its target.
    if (static_cast<int>(places.size()) == count)
        places.erase(places.begin());
    int next = 0;
    // Going upward matters: each target has been vacated, was empty, or is the place given up, so
    // no file still to be moved is overwritten.
    for (const int place : places)
    {
        if (place != next)
            move(place, next);
        ++next;
    }
    return std::min(next, count - 1);
}

// Flushing the folder itself makes a new or renamed entry in it last through a crash. This is best
// effort: a folder that cannot be opened is passed over and nothing is reported.
void syncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

bool isPlainText(const std::string& text, size_t maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

namespace
{
// The length of the well-formed UTF-8 sequence at the start of bytes (at most size long), 0 when
// none starts there.
size_t utf8SequenceLength(const unsigned char* bytes, size_t size)
{
    // Needs at least one byte. A lead byte of 0x80 to 0xC1 or above 0xF4 starts no valid sequence
    // and leaves length at 0.
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    }
    // The length is compared with size before bytes[1] is read, which keeps a sequence cut off at
    // the end from being read past.
    if (length == 0 || length > size || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
    return length;
}
} // namespace

size_t replaceBrokenUtf8(std::string& text)
{
    size_t replaced = 0;
    size_t position = 0;
    while (position < text.size())
    {
        const size_t length =
            utf8SequenceLength(reinterpret_cast<const unsigned char*>(text.data()) + position, text.size() - position);
        if (length == 0)
        {
            text[position] = '?';
            ++replaced;
            ++position;
        }
        else
            position += length;
    }
    return replaced;
}

namespace
{
// Digit runs separated by the separator, with the given widths (0: one to six digits).
bool hasFields(const std::string& text, char separator, const int (&widths)[3])
{
    size_t position = 0;
    for (int field = 0; field < 3; ++field)
    {
        size_t digits = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
            ++position, ++digits;
        if (widths[field] ? digits != static_cast<size_t>(widths[field]) : (digits < 1 || digits > 6))
            return false;
        if (field < 2 && (position >= text.size() || text[position++] != separator))
            return false;
    }
    // Anything left after the third field makes the text fail. Only digit counts and separators
    // are checked, not the ranges of the numbers.
    return position == text.size();
}
} // namespace

bool isDateText(const std::string& text)
{
    static const int widths[3] = {0, 2, 2};
    return hasFields(text, '-', widths);
}

bool isTimeText(const std::string& text)
{
    static const int widths[3] = {2, 2, 2};
    return hasFields(text, ':', widths);
}

int64_t dateValue(const std::string& text)
{
    if (!isDateText(text))
        return -1;
    const size_t dash = text.find('-');
    // Month and day sit at fixed offsets after the first dash because their widths are fixed:
    // "2024-05-02" gives 20240000 + 500 + 2 = 20240502. As numbers, years of different lengths
    // compare correctly, which they would not as strings.
    return std::atoll(text.c_str()) * 10000 + std::atoll(text.c_str() + dash + 1) * 100 +
           std::atoll(text.c_str() + dash + 4);
}

bool makeFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // An error is overlooked when the folder is there all the same.
    if (error && !std::filesystem::is_directory(path))
    {
        logLine("Could not create the folder \"" + path + "\": " + error.message());
        return false;
    }
    return true;
}
} // namespace RecordText
