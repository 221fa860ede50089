/*
 * Keeps named settings as JSON items and hands them out by type, with a default or a null for what
 * is absent or unfit. loadDeviceFile reads a file through loadFile and hasVersion; it and loadUser
 * then pass values to setValue, where a later layer overrides an earlier one of the same key. A
 * list owns the items, while an index leads from a key to its current item. Getters report unfit
 * values through logRefused, and trouble with a file goes through sayOfFile, whose memory is
 * shared by all profiles in the process.
 */
#include "HeadMountedDisplay/Kernel/Profile.h"

#include "HeadMountedDisplay/Kernel/Log.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

namespace CVR {

Profile::Profile(const String& folderPath) : folderPath(folderPath)
{
}

Profile::~Profile()
{
    // The index holds plain pointers to items the list owns, so it is emptied before they are
    // released.
    index.clear();
    values.releaseAll();
}

JSON* Profile::item(const char* key) const
{
    if (!key)
        return nullptr;
    JSON* const* found = index.findValue(String(key));
    return found ? *found : nullptr;
}

// Takes over newItem, which the destructor releases along with the list. Callers pass a key that
// is not null.
JSON* Profile::addValue(const char* key, JSON* newItem)
{
    newItem->name = key;
    values.pushBack(newItem);
    index.set(String(key), newItem);
    return newItem;
}

const char* Profile::text(const char* key)
{
    JSON* found = item(key);
    if (!found)
        return nullptr;
    // The result points into scratch, which nameText uses too: the next call of either replaces
    // the text, so a caller that keeps it must copy it.
    scratch = found->value;
    return scratch.toCStr();
}

char* Profile::copyText(const char* key, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return nullptr;
    JSON* found = item(key);
    if (!found)
    {
        // A missing key still leaves an empty string in the buffer; the null result is what tells
        // it from a value that is empty.
        buffer[0] = 0;
        return nullptr;
    }
    // Leaves one byte for the closing zero: a 10-byte value in an 8-byte buffer is cut to 7 bytes.
    const int length = found->value.size() < size - 1 ? found->value.size() : size - 1;
    memcpy(buffer, found->value.toCStr(), static_cast<size_t>(length));
    buffer[length] = 0;
    return buffer;
}

namespace
{
// Worded to fit after "is" in a refusal, as in "is a text, not a number: default taken".
const char* typeName(JsonType type)
{
    switch (type)
    {
    case JSON_Null:
        return "null";
    case JSON_Bool:
        return "a truth value";
    case JSON_Number:
        return "a number";
    case JSON_String:
        return "a text";
    case JSON_Array:
        return "a list";
    case JSON_Object:
        return "an object";
    default:
        return "nothing";
    }
}
} // namespace

// The item when it has the type asked for and, for a number, one a double holds; otherwise
// null, with a line naming the file and what the value was.
JSON* Profile::typedItem(const char* key, JsonType wanted) const
{
    JSON* found = item(key);
    if (!found)
        return nullptr;
    char why[160];
    if (found->type != wanted)
    {
        snprintf(why, sizeof why, "is %s, not %s: default taken", typeName(found->type), typeName(wanted));
        logRefused(key, why);
        return nullptr;
    }
    // An out-of-range number is refused here, so the callers that ask for a number can use the
    // item's double without testing the flag again.
    if (wanted == JSON_Number && found->outOfRange)
    {
        snprintf(why, sizeof why, "holds %.40s, beyond a number's range: default taken", found->value.toCStr());
        logRefused(key, why);
        return nullptr;
    }
    return found;
}

bool Profile::boolValue(const char* key, bool defaultValue)
{
    JSON* found = typedItem(key, JSON_Bool);
    // A truth value is kept in the number field, as 1 or 0, which is also what setBool writes.
    return found ? found->number != 0 : defaultValue;
}

// Gives a value in a form short enough for one log line. Numbers and truth values appear as their
// stored text, texts in quotes, and lists with their elements; an object or a null is only named
// by its type.
std::string Profile::describe(const JSON* value)
{
    if (!value)
        return "nothing";
    switch (value->type)
    {
    case JSON_Number:
    case JSON_Bool:
        return value->value.toCStr();
    case JSON_String:
    {
        // Bytes as they stand, but never control characters or a text too long for a line.
        constexpr int shown = 40;
        std::string text = "\"";
        const int size = value->value.size();
        const char* bytes = value->value.toCStr();
        for (int i = 0; i < size && i < shown; ++i)
        {
            // Unsigned, since a plain char may be negative for bytes from 128 up and would then
            // miss the tests below.
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            char escaped[8];
            // Bytes outside printable ASCII are written in hexadecimal, so a tab between a and b
            // shows as a\x09b and a line break cannot split the log line.
            if (c < 32 || c == 127 || c >= 128)
            {
                snprintf(escaped, sizeof escaped, "\\x%02x", c);
                text += escaped;
            }
            else
                text += static_cast<char>(c);
        }
        text += "\"";
        if (size > shown)
            text += " (" + std::to_string(size) + " bytes)";
        return text;
    }
    case JSON_Array:
    {
        // The values as the file has them, the first eight of a longer list.
        constexpr int shown = 8;
        std::string text = "[";
        int count = 0;
        // Counts the whole list though only eight elements are shown, so that ten numbers end in
        // ", ... (10 values)". Inner lists and objects are given by type name, which keeps
        // describe from descending more than one level.
        for (JSON* element = value->firstItem(); element; element = value->nextItem(element), ++count)
            if (count < shown)
                text += (count ? ", " : "") +
                        (element->type == JSON_Number || element->type == JSON_String ? describe(element)
                                                                                      : std::string(typeName(element->type)));
        if (count > shown)
            text += ", ... (" + std::to_string(count) + " values)";
        return text + "]";
    }
    default:
        return typeName(value->type);
    }
}

namespace
{
// Why a number the file holds (the list it is in, when it is in one) is refused for the type
// asked: beyond a double's range as written, or a double too large for a float.
std::string beyondRange(const JSON* list, const JSON* number, bool asFloat)
{
    std::string why = "holds " + Profile::describe(list ? list : number);
    if (list)
        why += ", where " + Profile::describe(number) + " is";
    else
        why += ",";
    // Only a number that fits a double but not a float gets past this. For 1e39 alone, asked as a
    // float, the line reads "holds 1e39, larger than a single-precision number holds
    // (3.40282e+38): default taken".
    if (number->outOfRange || !asFloat)
        return why + " beyond a number's range: default taken";
    char largest[32];
    snprintf(largest, sizeof largest, "%g", double(FLT_MAX));
    return why + " larger than a single-precision number holds (" + largest + "): default taken";
}
} // namespace

int Profile::intValue(const char* key, int defaultValue)
{
    JSON* found = typedItem(key, JSON_Number);
    if (!found)
        return defaultValue;
    // Truncated; values beyond the int range are held at its ends.
    const double number = found->number;
    // True only for NaN, which the range tests below would let through to the cast.
    if (!(number == number))
        return defaultValue;
    // The ends are tested before the cast because converting a double outside the int range is
    // undefined. So 3e9 gives 2147483647, while 2.9 gives 2 and -2.9 gives -2.
    if (number >= 2147483647.0)
        return 2147483647;
    if (number <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(number);
}

float Profile::floatValue(const char* key, float defaultValue)
{
    JSON* found = typedItem(key, JSON_Number);
    if (!found)
        return defaultValue;
    // typedItem vouches only for the range of a double; a value such as 1e39 becomes infinite here
    // and is refused with its own reason.
    const float value = static_cast<float>(found->number);
    if (!isfinite(value))
    {
        logRefused(key, beyondRange(nullptr, found, true).c_str());
        return defaultValue;
    }
    return value;
}

namespace
{
// The leading numbers of an array value, at most n of them; how many were read (0 for an array
// holding a number that is not finite in the asked type).
template <class Number>
int arrayNumbers(const Profile& profile, const char* key, JSON* found, Number* out, int n)
{
    // A missing key is no error and is not logged; the caller sees 0 and keeps its default.
    if (!found)
        return 0;
    if (found->type != JSON_Array)
    {
        const std::string why = "is " + Profile::describe(found) + ", not a list of numbers: default taken";
        profile.logRefused(key, why.c_str());
        return 0;
    }
    int count = 0;
    // Stops after n numbers, so later elements are neither read nor checked. A refusal may come
    // after some of out has been written, so a result of 0 means that out must not be used.
    for (JSON* element = found->firstItem(); element && count < n; element = found->nextItem(element))
    {
        if (element->type != JSON_Number)
        {
            // A list of texts or of lists was once read as no numbers at all, without a line.
            const std::string why = "holds " + Profile::describe(element) + " where a number belongs: default taken";
            profile.logRefused(key, why.c_str());
            return 0;
        }
        const Number value = static_cast<Number>(element->number);
        if (element->outOfRange || !isfinite(value))
        {
            profile.logRefused(key, beyondRange(found, element, sizeof(Number) == sizeof(float)).c_str());
            return 0;
        }
        out[count++] = value;
    }
    return count;
}
}

// A shorter list gives a smaller count and a longer one its first n numbers, both without a line
// in the log; exactDoubleValues is the strict form.
int Profile::floatValues(const char* key, float* out, int n)
{
    return arrayNumbers(*this, key, item(key), out, n);
}

int Profile::doubleValues(const char* key, double* out, int n)
{
    return arrayNumbers(*this, key, item(key), out, n);
}

namespace
{
// The value held to [lowest, highest]; one that was not is logged with the profile's file and
// the value as the file wrote it (an int's -1e30 was once said as its saturated -2.14748e+09).
template <class Number>
Number clampAndSay(const Profile& profile, const char* key, const std::string& asRead, Number value, Number lowest,
                   Number highest)
{
    // Both ends belong to the range, and a value inside it returns without logging.
    if (value >= lowest && value <= highest)
        return value;
    const Number clamped = value < lowest ? lowest : highest;
    char why[200];
    snprintf(why, sizeof why, "of %.60s is outside %g to %g: %g taken", asRead.c_str(), double(lowest), double(highest),
             double(clamped));
    profile.logRefused(key, why);
    return clamped;
}
}

int Profile::clampedInt(const char* key, int defaultValue, int lowest, int highest)
{
    // A default goes through the same clamp, so one outside the range is also moved to its nearer
    // end and logged.
    const int value = intValue(key, defaultValue);
    // Looked up again only for the wording: -1e30 with a range of 0 to 10 is logged as "of -1e30
    // is outside 0 to 10: 0 taken", though intValue had already held it at the lowest int.
    JSON* found = item(key);
    const std::string asRead = found && found->type == JSON_Number ? describe(found) : std::to_string(value);
    return clampAndSay(*this, key, asRead, value, lowest, highest);
}

float Profile::clampedFloat(const char* key, float defaultValue, float lowest, float highest)
{
    const float value = floatValue(key, defaultValue);
    JSON* found = item(key);
    char shown[32];
    // Stands in the log line when the key has no number of its own and the default was taken.
    snprintf(shown, sizeof shown, "%g", double(value));
    const std::string asRead = found && found->type == JSON_Number ? describe(found) : std::string(shown);
    return clampAndSay(*this, key, asRead, value, lowest, highest);
}

int Profile::exactDoubleValues(const char* key, double* out, int n)
{
    JSON* found = item(key);
    const int count = arrayNumbers(*this, key, found, out, n);
    // The count alone cannot show a list that is too long, since reading stops at n: four numbers
    // for an n of 3 also give 3, so the list's size is compared as well.
    if (found && found->type == JSON_Array && (count != n || found->arraySize() != n))
    {
        // A list of the right length that was refused for what it holds was said already; a
        // list of another length is said with both counts.
        bool allNumbers = true;
        for (JSON* element = found->firstItem(); element; element = found->nextItem(element))
            allNumbers = allNumbers && element->type == JSON_Number;
        // For [1, 2] with an n of 3 the line says "holds 2 numbers, not 3: default taken".
        if (allNumbers && found->arraySize() != n)
        {
            char why[96];
            snprintf(why, sizeof why, "holds %d numbers, not %d: default taken", found->arraySize(), n);
            logRefused(key, why);
        }
        return 0;
    }
    return count;
}

namespace
{
// Well-formed UTF-8 (no stray or cut-off sequence, overlong form, surrogate or value past
// U+10FFFF) without control characters.
bool isPlainName(const unsigned char* text, int size)
{
    // Each turn consumes one whole character; i moves on by its length only after all its bytes
    // have passed.
    for (int i = 0; i < size;)
    {
        const unsigned char c = text[i];
        if (c < 32 || c == 127)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int length = 0;
        uint32_t codePoint = 0;
        // The lead byte gives the length and the top bits. C3 A9 has length 2 and starts with 3;
        // the second byte makes it 3 * 64 + 0x29 = 0xE9. C0, C1 and F5 upward can begin no valid
        // character and are refused.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, codePoint = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, codePoint = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, codePoint = c & 0x07;
        else
            return false;
        // Checked before the following bytes are read, so a sequence cut off at the end of the
        // text is not read past.
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k)
        {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (text[i + k] & 0x3F);
        }
        const uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by sequence length and holds the smallest value that needs it: E0
        // 80 80 decodes to 0, below 0x800, and is refused as overlong.
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}
} // namespace

// Returns the text in scratch, or null when the key is absent or its value cannot serve as a name.
// maxLength counts bytes, not characters. The first failing test gives the reason that is logged,
// and an absent key is not logged.
const char* Profile::nameText(const char* key, int maxLength)
{
    JSON* found = item(key);
    if (!found)
        return nullptr;
    std::string why;
    // The type is tested first because the tests after it look at the item as a text.
    if (found->type != JSON_String)
        why = "is " + describe(found) + " (" + typeName(found->type) + "), not a name";
    else if (found->value.size() > maxLength)
        why = "is a text of " + std::to_string(found->value.size()) + " bytes, longer than a name (at most " +
              std::to_string(maxLength) + ")";
    else if (found->droppedEscape)
        why = "is " + describe(found) + " without an escape that gives no character (\\u0000 or a lone surrogate): "
              "not a name";
    else if (!isPlainName(reinterpret_cast<const unsigned char*>(found->value.toCStr()), found->value.size()))
        why = "is " + describe(found) + ", which holds a control character or broken UTF-8: not a name";
    if (!why.empty())
    {
        logRefused(key, (why + ": not used").c_str());
        return nullptr;
    }
    scratch = found->value;
    return scratch.toCStr();
}

// All or nothing: out is written only after the list has the right length and every number fits a
// float and lies in the range. Unlike the clamped getters, one value outside refuses the whole
// list.
int Profile::boundedFloatValues(const char* key, float* out, int n, float lowest, float highest)
{
    float read[16];
    // The local arrays hold 16 values. A larger n is lowered to that, and the list must then have
    // exactly 16 numbers.
    if (n > 16)
        n = 16;
    double exact[16];
    // Read as doubles first, so that a number too large for a float is noticed in the loop below
    // and named with its list.
    const int count = exactDoubleValues(key, exact, n);
    JSON* found = item(key);
    JSON* element = found ? found->firstItem() : nullptr;
    // The element moves in step with i so the refusal can quote it. A count above 0 implies that
    // the key was found.
    for (int i = 0; i < count; ++i, element = found->nextItem(element))
    {
        read[i] = static_cast<float>(exact[i]);
        if (!isfinite(read[i]))
        {
            logRefused(key, beyondRange(found, element, true).c_str());
            return 0;
        }
    }
    for (int i = 0; i < count; ++i)
    {
        // Written as a negated inside test, so a value that compares false with everything would
        // be refused too.
        if (!(read[i] >= lowest && read[i] <= highest))
        {
            char why[128];
            snprintf(why, sizeof why, "holds %g, outside %g to %g: refused", double(read[i]), double(lowest),
                     double(highest));
            logRefused(key, why);
            return 0;
        }
    }
    memcpy(out, read, sizeof(float) * static_cast<size_t>(count));
    return count;
}

void Profile::logRefused(const char* key, const char* why) const
{
    // Inserting fails when this key and reason were said before, which keeps a getter called
    // repeatedly from filling the log. The line break keeps the two parts apart in the joined
    // entry.
    if (!refusalsSaid.insert(std::string(key ? key : "") + '\n' + (why ? why : "")).second)
        return;
    logError("[Profile] \"%s\" of %s %s", key ? key : "", sources.isEmpty() ? "the profile" : sources.toCStr(), why);
}

void Profile::addSource(const String& path)
{
    if (sources == path)
        return;
    // Joined so that logRefused reads "of A and B": a refusal names all the sources, not the one
    // that held the value.
    if (!sources.isEmpty())
        sources += " and ";
    sources += path;
}

// An existing item keeps its type and only its text changes; setValue swaps the item itself when a
// scalar of another type arrives.
void Profile::setText(const char* key, const char* newText)
{
    if (!key || !newText)
        return;
    if (JSON* found = item(key))
        found->value = newText;
    else
        addValue(key, JSON::createString(newText));
}

void Profile::setBool(const char* key, bool b)
{
    if (!key)
        return;
    if (JSON* found = item(key))
        found->number = b ? 1.0 : 0.0;
    else
        addValue(key, JSON::createBool(b));
}

void Profile::setNumber(const char* key, double x)
{
    if (!key)
        return;
    if (JSON* found = item(key))
    {
        found->number = x;
        // The new number is a double already, so a mark left by an earlier layer must go or
        // typedItem would keep refusing the key.
        found->outOfRange = false;
    }
    else
        addValue(key, JSON::createNumber(x));
}

// Makes the list exactly n long, adding it when the key is new. An existing value that is not a
// list is left alone.
void Profile::setFloats(const char* key, const float* newValues, int n)
{
    if (!key || n < 0)
        return;
    JSON* found = item(key);
    if (!found)
    {
        JSON* array = JSON::createArray();
        for (int i = 0; i < n; ++i)
            array->addItem(JSON::createNumber(newValues[i]));
        addValue(key, array);
        return;
    }
    if (found->type != JSON_Array)
        return;
    // Must come before the overwriting loop, which runs to the end of the list and would otherwise
    // read past newValues.
    while (found->arraySize() > n)
        found->removeLast();
    int i = 0;
    for (JSON* element = found->firstItem(); element; element = found->nextItem(element), ++i)
    {
        if (element->type == JSON_Number)
            element->number = newValues[i];
    }
    // Goes on where the overwriting stopped: with 2 old elements and an n of 4, i is 2 and two
    // numbers are added.
    for (; i < n; ++i)
        found->addItem(JSON::createNumber(newValues[i]));
}

// Applies one value as a new layer. The source stays with its document, since its content is
// copied. An object or a null changes nothing, so an earlier value of that key remains.
void Profile::setValue(const JSON* source)
{
    if (!source)
        return;
    const char* key = source->name.toCStr();
    // A layer whose value has another type than the one before replaces it whole: the value
    // then has the new layer's type (a number over a text would otherwise stay a text).
    if (JSON* found = item(key))
    {
        const bool scalar = source->type == JSON_Bool || source->type == JSON_Number || source->type == JSON_String;
        if (found->type != source->type && scalar)
        {
            JSON* replacement = source->copy();
            replacement->name = key;
            for (int i = 0; i < values.size(); ++i)
            {
                if (values[i] == found)
                {
                    // The slot is replaced in place, and the index right after, before the old
                    // item is released; otherwise one of them would still point to it.
                    values[i] = replacement;
                    break;
                }
            }
            index.set(String(key), replacement);
            found->release();
            return;
        }
    }
    switch (source->type)
    {
    case JSON_Bool:
        setBool(key, source->number != 0);
        break;
    case JSON_Number:
        setNumber(key, source->number);
        if (JSON* set = item(key))
        {
            // Follows setNumber, which clears the mark. The source's text and mark are carried
            // over so that refusals can quote the number as written and typedItem still turns down
            // one beyond range.
            set->value = source->value;
            set->outOfRange = source->outOfRange;
        }
        break;
    case JSON_String:
        setText(key, source->value.toCStr());
        if (JSON* set = item(key))
            set->droppedEscape = source->droppedEscape;
        break;
    case JSON_Array:
        // A new copy is indexed; an older value of the key stays in the list, unindexed.
        addValue(key, source->copy());
        break;
    default:
        break;
    }
}

// Flattens nested objects: their members become keys of the profile itself and the object's own
// name is dropped. With {"A": {"X": 1}, "X": 2} the key X ends as 2, because the later member
// wins.
void Profile::copyItems(const JSON* object)
{
    for (JSON* member = object->firstItem(); member; member = object->nextItem(member))
    {
        if (member->type == JSON_Object)
            copyItems(member);
        else
            setValue(member);
    }
}

bool Profile::loadDeviceFile(int productId, const char* serial)
{
    if (!serial || !serial[0])
        return false;
    String path = folderPath + "/Devices.json";
    // Ptr releases the document at every return; the values taken from it are copies and outlive
    // it.
    Ptr<JSON> root = Ptr<JSON>::adopt(loadFile(path));
    // The lowest bound admits practically any version up to 1. hasVersion also ensures that there
    // is a first item, which the loop below relies on.
    if (!root || !hasVersion(root.get(), path, "Corvid Device Profile Version", -2147483647, 1))
        return false;
    JSON* version = root->firstItem();
    for (JSON* member = root->nextItem(version); member; member = root->nextItem(member))
    {
        if (!(member->name == "Device"))
            continue;
        JSON* product = member->itemByName("ProductID");
        JSON* deviceSerial = member->itemByName("Serial");
        // Both must match, the product as a number and the serial as the same text. The first
        // matching device is taken and the search ends there.
        if (product && product->type == JSON_Number && product->number == productId && deviceSerial &&
            deviceSerial->value == serial)
        {
            addSource(path);
            copyItems(member);
            return true;
        }
    }
    return false;
}

namespace
{
// What was last said of each profile file: the manager reads a file again at every look-up until
// one succeeds, and a broken file is named once until it reads well (or breaks another way).
// A file written anew (another size, time or inode) is a new condition.
struct SaidOfFile
{
    // Inode, size and modification time as one text, compared whole.
    std::string identity;
    // The line last logged for the file, empty when nothing has been said since its identity
    // changed.
    std::string line;
};
std::mutex saidLock;
std::map<std::string, SaidOfFile> saidOfFile; // guarded by saidLock

void noteIdentity(const String& path, const struct stat& info)
{
    char identity[96];
    snprintf(identity, sizeof identity, "%llu %lld %lld.%09ld", static_cast<unsigned long long>(info.st_ino),
             static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec);
    std::lock_guard<std::mutex> hold(saidLock);
    SaidOfFile& said = saidOfFile[path.toCStr()];
    // Another identity forgets the old line, so a file rewritten with the same defect is reported
    // again.
    if (said.identity != identity)
        said = SaidOfFile{identity, std::string()};
}

void sayOfFile(const String& path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sayOfFile(const String& path, const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    {
        // The lock covers only the comparison and the update; it is released before logError runs.
        std::lock_guard<std::mutex> hold(saidLock);
        std::string& said = saidOfFile[path.toCStr()].line;
        if (said == line)
            return;
        said = line;
    }
    logError("%s", line);
}

void fileReadWell(const String& path)
{
    std::lock_guard<std::mutex> hold(saidLock);
    // Forgets the file altogether, so if it breaks later even the same line is logged again.
    saidOfFile.erase(path.toCStr());
}
} // namespace

// Returns a document the caller must release, or null. A file that does not exist gives null
// silently; any other obstacle is reported through sayOfFile.
JSON* Profile::loadFile(const String& path)
{
    struct stat info;
    const char* why = nullptr;
    char reason[160];
    const bool found = stat(path.toCStr(), &info) == 0;
    if (found)
        noteIdentity(path, info);
    if (!found)
    {
        // Saved at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat link;
        // stat follows links and lstat does not: when the first finds nothing and the second
        // succeeds, the path is a link whose target is missing.
        if (error == ENOENT && lstat(path.toCStr(), &link) == 0)
            why = "is a link to nothing";
        else if (error != ENOENT && error != ENOTDIR)
        {
            snprintf(reason, sizeof reason, "cannot be reached (%s)", strerror(error));
            why = reason;
        }
        else
            return nullptr; // no such file: the usual case
    }
    else if (S_ISDIR(info.st_mode))
        why = "is a folder";
    else if (!S_ISREG(info.st_mode))
        why = "is not a regular file";
    else if (info.st_size == 0)
        why = "is empty";
    else if (info.st_size > JSON::largestFile)
    {
        snprintf(reason, sizeof reason, "is larger than %d bytes", JSON::largestFile);
        why = reason;
    }
    JSON* document = nullptr;
    // Only a regular file that is not empty and is within the size limit gets as far as the
    // parser.
    if (!why)
    {
        const char* error = nullptr;
        document = JSON::load(path.toCStr(), &error);
        if (!document)
        {
            snprintf(reason, sizeof reason, "cannot be read (%s)", error ? error : "it changed while it was read");
            why = reason;
        }
    }
    if (why)
        sayOfFile(path, "[Profile] \"%s\" %s: not used", path.toCStr(), why);
    return document;
}

// Accepts a document only when its first member has the given name and holds a whole number from
// lowest to highest. A version elsewhere in the object does not count.
bool Profile::hasVersion(const JSON* document, const String& path, const char* name, int lowest, int highest)
{
    const JSON* version = document ? document->firstItem() : nullptr;
    if (!document || document->type != JSON_Object || !version || !(version->name == name))
    {
        sayOfFile(path, "[Profile] \"%s\" does not begin with \"%s\": not used", path.toCStr(), name);
        return false;
    }
    // A version of 1.5 fails because floor gives 1, and a version written as the text "1" fails on
    // its type.
    const bool number =
        version->type == JSON_Number && !version->outOfRange && version->number == floor(version->number);
    if (!number || version->number < lowest || version->number > highest)
    {
        char shown[64];
        if (version->type == JSON_String)
            snprintf(shown, sizeof shown, "\"%.40s\"", version->value.toCStr());
        else if (version->type == JSON_Number)
            snprintf(shown, sizeof shown, "%.40s", version->value.toCStr());
        else
            snprintf(shown, sizeof shown, "%s", typeName(version->type));
        sayOfFile(path, "[Profile] \"%s\" has \"%s\" %s, this program reads version %d: not used", path.toCStr(),
                  name, shown, highest);
        return false;
    }
    // The file counts as well read only here, after both the parser and the version test have
    // passed it.
    fileReadWell(path);
    return true;
}

// Finds the first entry whose tags are exactly the n pairs given, in any order, and returns its
// "vals", which still belong to taggedData. An entry with more or fewer tags is passed over, so
// values for a user and a product do not answer a search for the user alone.
JSON* findTaggedValues(const JSON* taggedData, const char* const* names, const char* const* tagValues, int n)
{
    if (!taggedData || !(taggedData->name == "TaggedData") || taggedData->type != JSON_Array)
        return nullptr;
    for (JSON* entry = taggedData->firstItem(); entry; entry = taggedData->nextItem(entry))
    {
        JSON* tags = entry->itemByName("tags");
        if (!tags || tags->type != JSON_Array || tags->arraySize() != n)
            continue;
        int matches = 0;
        for (int j = 0; j < n; ++j)
        {
            for (JSON* tag = tags->firstItem(); tag; tag = tags->nextItem(tag))
            {
                // Each tag is an object of which only the first member is looked at, as in
                // {"User": "x"}.
                JSON* member = tag->firstItem();
                if (member && member->name == names[j])
                {
                    if (member->value == tagValues[j])
                        ++matches;
                    break; // the first element with that name decides
                }
            }
        }
        if (matches == n)
            return entry->itemByName("vals");
    }
    return nullptr;
}

// Layers the database entries for the user, the product and the serial, general ones first.
// Without an entry that includes the user it returns false, though values from product or serial
// entries found on the way stay applied.
bool Profile::loadUser(const JSON* database, const char* user, const char* product, const char* serial)
{
    if (!user || !database)
        return false;
    const JSON* taggedData = database->itemByName("TaggedData");
    if (!taggedData)
        return false;
    const char* names[3] = {"User", nullptr, nullptr};
    const char* tagValues[3] = {user, nullptr, nullptr};
    // k counts the tags in use; a null product or serial leaves no gap, as the next one takes its
    // place.
    int k = 1;
    if (product)
    {
        names[k] = "Product";
        tagValues[k++] = product;
    }
    if (serial)
    {
        names[k] = "Serial";
        tagValues[k++] = serial;
    }
    bool userFound = false;
    // Tries runs of neighbouring tags, shorter ones first, so that closer matches override. With
    // all three the order is User, Product, Serial, User+Product, Product+Serial, then all
    // together; User+Serial is tried only when there is no product.
    for (int width = 1; width <= k; ++width)
    {
        for (int start = 0; start <= k - width; ++start)
        {
            JSON* vals = findTaggedValues(taggedData, names + start, tagValues + start, width);
            if (!vals)
                continue;
            for (JSON* member = vals->firstItem(); member; member = vals->nextItem(member))
                setValue(member);
            // User is the first tag, so only a run starting at 0 includes it.
            if (start == 0)
                userFound = true;
        }
    }
    if (!userFound)
        return false;
    // Set after the layers, so a "User" text that one of them brought gives way to the name asked
    // for.
    setText("User", user);
    return true;
}

} // namespace CVR
