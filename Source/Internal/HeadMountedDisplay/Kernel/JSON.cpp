/*
 * Reads JSON text into a tree of reference-counted items, and builds, edits, searches and copies
 * such trees. Loading reads a whole file into a terminated block and hands it to parse, which
 * fills a root item by recursive descent. Each parsing step returns a pointer behind what it
 * consumed, or null with a message in error. A parent releases its children when it is destroyed,
 * so releasing the root frees a whole tree, also one left half built by a syntax error.
 */
#include "HeadMountedDisplay/Kernel/JSON.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/SysFile.h"
#include "HeadMountedDisplay/Kernel/Utf8.h"

#include <float.h>
#include <math.h>
#include <string.h>

namespace CVR {

namespace {

// Callers receive pointers to these constants through their error argument: they stay valid after
// the parse and must not be freed.
const char* const failedToOpen = "Failed to open file";
const char* const outOfMemory = "Error: Failed to allocate memory";
const char* const missingOpeningBracket = "Syntax Error: Missing opening bracket";
const char* const missingEndingBracket = "Syntax Error: Missing ending bracket";
const char* const missingOpeningBrace = "Syntax Error: Missing opening brace";
const char* const missingColon = "Syntax Error: Missing colon";
const char* const missingClosingBrace = "Syntax Error: Missing closing brace";
const char* const missingQuote = "Syntax Error: Missing quote";
const char* const invalidSyntax = "Syntax Error: Invalid syntax";

// Nesting deeper than this is refused rather than allowed to exhaust the stack.
const int maximumDepth = 512;

// Every byte from 1 to 32 counts as white space. The cast matters where char is signed: UTF-8
// bytes from 0x80 up would be negative there and be skipped as well.
const char* skipWhitespace(const char* text)
{
    while (*text && static_cast<unsigned char>(*text) <= 32)
        ++text;
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads up to four hexadecimal digits after "\u"; p points at the first digit.
uint32_t readHex4(const char** cursor)
{
    const char* p = *cursor;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = hexValue(*p);
        // The terminator is no digit either, so a cut text ends the loop here. Fewer than four
        // digits still count: "41" followed by a quote gives 0x41.
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint32_t>(digit);
        ++p;
    }
    *cursor = p;
    return value;
}

// Appends one to four bytes and moves length on, without a check for room: the caller's block must
// have it. U+20AC takes the three-byte branch and becomes E2 82 AC.
void writeUtf8(char* out, int* length, uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out[(*length)++] = static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out[(*length)++] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[(*length)++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out[(*length)++] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[(*length)++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[(*length)++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out[(*length)++] = static_cast<char>(0xF0 | (codePoint >> 18));
        out[(*length)++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out[(*length)++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[(*length)++] = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Lets callers of load and parse pass null when they do not want the message.
void setError(const char** error, const char* message)
{
    if (error)
        *error = message;
}

} // namespace

// Each child is unlinked before its release, so the list never holds an item that is already gone.
JSON::~JSON()
{
    while (JSON* child = children.first())
    {
        List<JSON>::remove(child);
        child->release();
    }
}

// A null result does not always come with a message: after an empty file, an unknown length or a
// short read, error stays null. Callers must test the result, not the error.
JSON* JSON::load(const char* path, const char** error)
{
    setError(error, nullptr);
    Ptr<SysFile> file = Ptr<SysFile>::adopt(new SysFile());
    if (!path || !file->open(String(path), FileConstants::openRead, 0444))
    {
        setError(error, failedToOpen);
        return nullptr;
    }
    // A length that cannot be taken (-1) or an empty file yields no document; neither does one
    // larger than any profile or device file (its length is taken whole: a 4 GiB file must not
    // pass as its length modulo 2^32).
    const int64_t wholeLength = file->length64();
    if (wholeLength > largestFile)
    {
        logError("[JSON] \"%s\" is larger than %d bytes: not read", path, largestFile);
        file->close();
        setError(error, failedToOpen);
        return nullptr;
    }
    const int length = static_cast<int>(wholeLength);
    if (length < 1)
    {
        file->close();
        return nullptr;
    }
    char* text = static_cast<char*>(Allocator::current()->allocate(static_cast<size_t>(length) + 1));
    if (!text)
    {
        file->close();
        setError(error, outOfMemory);
        return nullptr;
    }
    const int got = file->read(reinterpret_cast<uint8_t*>(text), length);
    file->close();
    if (got != length)
    {
        Allocator::current()->free(text);
        return nullptr;
    }
    // The parser knows no length and stops at this zero, which is why the block has one byte more
    // than the file.
    text[length] = 0;
    JSON* root = parse(text, error);
    Allocator::current()->free(text);
    return root;
}

JSON* JSON::parse(const char* text, const char** error)
{
    setError(error, nullptr);
    if (!text)
    {
        setError(error, invalidSyntax);
        return nullptr;
    }
    JSON* root = new JSON();
    const char* localError = nullptr;
    if (!root->parseValue(skipWhitespace(text), &localError, 0))
    {
        // Frees the children read so far too, since each was attached to its parent before it was
        // parsed.
        root->release();
        setError(error, localError);
        return nullptr;
    }
    return root;
}

// Fills this item with the value at text, choosing by the first characters. White space must
// already be skipped. Depth is the number of containers around the value, 0 for the root.
const char* JSON::parseValue(const char* text, const char** error, int depth)
{
    *error = nullptr;
    // strncmp stops at a terminator, so a text shorter than the word is not read past its end.
    if (strncmp(text, "null", 4) == 0)
    {
        type = JSON_Null;
        return text + 4;
    }
    if (strncmp(text, "false", 5) == 0)
    {
        type = JSON_Bool;
        value = "false";
        number = 0;
        return text + 5;
    }
    if (strncmp(text, "true", 4) == 0)
    {
        type = JSON_Bool;
        value = "true";
        number = 1.0;
        return text + 4;
    }
    const char first = *text;
    if (first == '"')
        return parseString(text, error);
    if (first == '-' || (first >= '0' && first <= '9'))
        return parseNumber(text);
    // The outermost container gets depth 1 and hands it to its values, so 512 nested containers
    // pass and the 513th is refused.
    if (first == '[')
        return parseContainer(text, error, depth + 1, false);
    if (first == '{')
        return parseContainer(text, error, depth + 1, true);
    *error = invalidSyntax;
    return nullptr;
}

// Strings are decoded into one block sized to the escaped length (each escape never yields more
// bytes than it takes in the text). Both passes stop at the end of the text, also right after a
// backslash, so a text cut inside an escape is never read past its terminator.
const char* JSON::parseString(const char* text, const char** error)
{
    if (*text != '"')
    {
        *error = missingQuote;
        return nullptr;
    }
    const char* p = text + 1;
    int escapedLength = 0;
    while (*p && *p != '"')
    {
        if (*p == '\\')
        {
            ++p;
            if (!*p)
                break;
        }
        ++p;
        ++escapedLength;
    }

    char* out = static_cast<char*>(Allocator::current()->allocate(static_cast<size_t>(escapedLength) + 1));
    if (!out)
    {
        *error = outOfMemory;
        return nullptr;
    }
    int length = 0;
    p = text + 1;
    while (*p && *p != '"')
    {
        if (*p != '\\')
        {
            out[length++] = *p++;
            continue;
        }
        ++p; // the backslash
        if (!*p)
            break;
        const char escaped = *p++;
        switch (escaped)
        {
        case 'b':
            out[length++] = '\b';
            break;
        case 'f':
            out[length++] = '\f';
            break;
        case 'n':
            out[length++] = '\n';
            break;
        case 'r':
            out[length++] = '\r';
            break;
        case 't':
            out[length++] = '\t';
            break;
        case 'u':
        {
            uint32_t codePoint = readHex4(&p);
            if (codePoint == 0 || (codePoint >= 0xDC00 && codePoint <= 0xDFFF))
            {
                // Marks that the decoded value lacks something the text had. Dropping zeros also
                // keeps a terminator out of the middle of the string.
                droppedEscape = true;
                break; // nothing for a zero or a lone low surrogate
            }
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
            {
                if (p[0] != '\\' || p[1] != 'u')
                {
                    droppedEscape = true;
                    break; // a high surrogate without its pair gives nothing
                }
                // Both halves are consumed before the second is checked, so an unfit second escape
                // is dropped along with the first.
                p += 2;
                const uint32_t low = readHex4(&p);
                if (low < 0xDC00 || low > 0xDFFF)
                {
                    droppedEscape = true;
                    break; // both escapes give nothing
                }
                // Each half gives ten bits. D83D and DE00 give 0x3D and 0x200, together 0xF600,
                // and with 0x10000 added U+1F600.
                codePoint = 0x10000 + (((codePoint & 0x3FF) << 10) | (low & 0x3FF));
            }
            writeUtf8(out, &length, codePoint);
            break;
        }
        default:
            // Quote, backslash and slash stand for themselves, and so does any other letter
            // without a case above.
            out[length++] = escaped;
            break;
        }
    }
    out[length] = 0;
    type = JSON_String;
    value.assign(out, length);
    Allocator::current()->free(out);
    // At the end of the text this points at the terminator, not past it, so a surrounding
    // container finds no closing bracket there and reports it.
    return *p == '"' ? p + 1 : p;
}

// Collects all digits in one mantissa and counts the decimals in scale, so only one power of ten
// is applied at the end. 12.5e3 gives mantissa 125, scale -1 and exponent 3: 125 times 10 to the
// power 2, or 12500.
const char* JSON::parseNumber(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    if (*p == '0')
        ++p;
    double mantissa = 0;
    int scale = 0;
    if (*p >= '1' && *p <= '9')
    {
        while (*p >= '0' && *p <= '9')
            mantissa = mantissa * 10 + (*p++ - '0');
    }
    // A point without a digit behind it is left unread for the caller.
    if (*p == '.' && p[1] >= '0' && p[1] <= '9')
    {
        ++p;
        while (*p >= '0' && *p <= '9')
        {
            mantissa = mantissa * 10 + (*p++ - '0');
            --scale;
        }
    }
    int exponent = 0;
    int exponentSign = 1;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+')
            ++p;
        else if (*p == '-')
        {
            exponentSign = -1;
            ++p;
        }
        while (*p >= '0' && *p <= '9')
        {
            // Far beyond any double's range; held there so a long exponent cannot overflow.
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }
    }
    const int power = scale + exponentSign * exponent;
    // Dividing by the power of ten keeps values such as 1.778 exact to the last bit. A zero
    // mantissa is 0 whatever its exponent (0e400 would be 0 times infinity); a value beyond the
    // double range saturates at its largest value, or 0. Either is marked out of range, as is a
    // zero with an exponent no double has: the value written is not the value held.
    double result = 0;
    outOfRange = false;
    if (mantissa != 0)
    {
        result = power < 0 ? mantissa / pow(10.0, -power) : mantissa * pow(10.0, power);
        if (!isfinite(result))
        {
            // 1e400 ends here as DBL_MAX. An endless run of digits can make the mantissa itself
            // infinite, and divided by an infinite power it is not a number; the isinf test
            // catches that case.
            result = isinf(mantissa) || power > 0 ? DBL_MAX : 0;
            outOfRange = true;
        }
        // Catches underflow: 1e-400 is divided by infinity and gives a finite 0, though its
        // mantissa is not 0.
        outOfRange = outOfRange || result == 0;
    }
    else
    {
        // With the usual 64-bit double the limits are 308 and -322: 0e400 is marked, 0e5 is not.
        outOfRange = power > DBL_MAX_10_EXP || power < DBL_MIN_10_EXP - DBL_DIG;
    }
    if (negative)
        result = -result;
    type = JSON_Number;
    number = result;
    // Keeps the number as it was written, beside the converted value.
    value.assign(text, static_cast<int>(p - text));
    return p;
}

// Arrays and objects are read alike: a bracketed, comma-separated list of values, each of an
// object's led by its name and a colon.
const char* JSON::parseContainer(const char* text, const char** error, int depth, bool object)
{
    const char opening = object ? '{' : '[';
    const char closing = object ? '}' : ']';
    if (*text != opening)
    {
        *error = object ? missingOpeningBrace : missingOpeningBracket;
        return nullptr;
    }
    if (depth > maximumDepth)
    {
        *error = invalidSyntax;
        return nullptr;
    }
    type = object ? JSON_Object : JSON_Array;
    const char* p = skipWhitespace(text + 1);
    // An empty container must end here, as the loop below demands a value on each turn.
    if (*p == closing)
        return p + 1;
    for (;;)
    {
        JSON* child = new JSON();
        // Attached before it is parsed: the parent then owns the child, and the error returns
        // below have nothing to free.
        addItem(child);
        p = skipWhitespace(p);
        if (object)
        {
            p = child->parseString(p, error);
            if (!p)
                return nullptr;
            // The name is read with the string parser into the child's own value, then moved over.
            // droppedEscape is not reset in between, so it covers name and value alike.
            child->name = child->value;
            child->value.clear();
            p = skipWhitespace(p);
            if (*p != ':')
            {
                *error = missingColon;
                return nullptr;
            }
            p = skipWhitespace(p + 1);
        }
        p = child->parseValue(p, error, depth);
        if (!p)
            return nullptr;
        p = skipWhitespace(p);
        if (*p == ',')
        {
            // Another value must follow a comma: "[1,]" fails with invalid syntax at the bracket,
            // and an object's trailing comma with a missing quote.
            p = skipWhitespace(p + 1);
            continue;
        }
        if (*p == closing)
            return p + 1;
        *error = object ? missingClosingBrace : missingEndingBracket;
        return nullptr;
    }
}

JSON* JSON::createBool(bool b)
{
    JSON* item = new JSON(JSON_Bool);
    item->number = b ? 1.0 : 0.0;
    item->value = b ? "true" : "false";
    return item;
}

// Sets the number alone; the text in value, which a parsed number has, is not filled in.
JSON* JSON::createNumber(double x)
{
    JSON* item = new JSON(JSON_Number);
    item->number = x;
    return item;
}

JSON* JSON::createString(const char* text)
{
    JSON* item = new JSON(JSON_String);
    item->value = text;
    return item;
}

JSON* JSON::createArray()
{
    return new JSON(JSON_Array);
}

JSON* JSON::createObject()
{
    return new JSON(JSON_Object);
}

// The list takes over the caller's reference, which the destructor or removeLast gives up later.
// The caller must not release the item as well.
void JSON::addItem(JSON* item)
{
    if (item)
        children.pushBack(item);
}

void JSON::addNamedItem(const char* itemName, JSON* item)
{
    if (!item)
        return;
    item->name = itemName;
    children.pushBack(item);
}

void JSON::insertArrayElement(int index, JSON* item)
{
    if (!item)
        return;
    JSON* before = children.first();
    // An index of 0 or less stays at the first child; one at or beyond the number of children ends
    // with before null.
    for (int i = 0; i < index && before; ++i)
        before = children.next(before);
    children.insertBefore(item, before);
}

void JSON::removeLast()
{
    if (JSON* last = children.last())
    {
        List<JSON>::remove(last);
        last->release();
    }
}

// Searches in order and returns the first match. The parser keeps repeated names, so {"a":1,"a":2}
// gives the item holding 1. No reference is added for the caller.
JSON* JSON::itemByName(const char* itemName) const
{
    if (!itemName)
        return nullptr;
    for (JSON* child = children.first(); child; child = children.next(child))
    {
        if (child->name == itemName)
            return child;
    }
    return nullptr;
}

// Walks the whole list on each call, and answers 0 for an object even if it has children.
int JSON::arraySize() const
{
    if (type != JSON_Array)
        return 0;
    int count = 0;
    for (JSON* child = children.first(); child; child = children.next(child))
        ++count;
    return count;
}

// Copies the whole subtree; the result has no parent and belongs to the caller. A field added to
// the class must be copied here too.
JSON* JSON::copy() const
{
    JSON* result = new JSON(type);
    result->name = name;
    result->value = value;
    result->number = number;
    result->outOfRange = outOfRange;
    result->droppedEscape = droppedEscape;
    for (JSON* child = children.first(); child; child = children.next(child))
        result->addItem(child->copy());
    return result;
}

} // namespace CVR
