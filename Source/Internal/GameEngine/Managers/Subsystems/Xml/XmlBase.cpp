/*
 * Supplies the groundwork for XML nodes and attributes: allocation, text scanning, entity decoding
 * and encoding, and row and column counting. The scanners work on zero-terminated text and return
 * the position they reached, or null when they cannot go on, so a caller chains them and checks
 * each result. A table of byte kinds drives the name, white-space and text scans; readText hands
 * each '&' to readEntity, which in UTF-8 mode writes character references through appendUtf8.
 * Objects come from malloc or an XmlPool, and a pointer stored in front of each tells operator
 * delete which.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlBase.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlPool.h"

#include <cstdlib>
#include <cstring>

const char* const XmlBase::errorDescriptions[] = {
  "No error",
  "Error",
  "Failed to open file",
  "Memory allocation failed.",
  "Error parsing Element.",
  "Failed to read Element name",
  "Error reading Element value.",
  "Error reading Attributes.",
  "Error: empty tag.",
  "Error reading end tag.",
  "Error parsing Unknown.",
  "Error parsing Comment.",
  "Error parsing Declaration.",
  "Error document empty.",
  "Error null (0) or unexpected EOF found in input stream.",
  "Error parsing CDATA.",
  "Error when XmlDocument added to document, because XmlDocument can only be at the root.",
};
const int XmlBase::errorCount = sizeof(errorDescriptions) / sizeof(errorDescriptions[0]);

namespace
{
// Every node and attribute is preceded by one pointer: the pool it came from, or null for the
// heap. Nodes and attributes need no stricter alignment than a pointer's.
constexpr size_t headerSize = sizeof(XmlPool*);
// The object starts headerSize bytes into the block, so a member with stricter alignment than a
// pointer would end up misaligned.
static_assert(alignof(std::string) <= headerSize && alignof(void*) <= headerSize, "header keeps objects aligned");

void* placeAfterHeader(void* memory, XmlPool* pool)
{
  // Passes a failed allocation on as null, before the header is written.
  if (!memory)
    return nullptr;
  *static_cast<XmlPool**>(memory) = pool;
  return static_cast<char*>(memory) + headerSize;
}

struct Entity
{
  const char* text;
  size_t length;
  char character;
};

// Each length counts the '&' and the ';' and is both the number of characters compared and the
// distance skipped, so it must match its string. encodeString has its own list of the same five
// characters.
const Entity entities[] = {
  {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// What each byte means to the text reader, so that ordinary runs are scanned with one lookup.
enum ByteKind : unsigned char
{
  KindEnd = 1,
  KindAmpersand = 2,
  KindWhiteSpace = 4,
  KindMultiByte = 8, // starts a UTF-8 character of two or more bytes
  KindNameStart = 16,
  KindNamePart = 32
};

struct ByteKindTable
{
  unsigned char kinds[256] = {};
  constexpr ByteKindTable()
  {
    for (int c = 0; c < 256; ++c)
    {
      unsigned char kind = 0;
      if (c == 0)
        kind |= KindEnd;
      if (c == '&')
        kind |= KindAmpersand;
      // The same six characters as in isWhiteSpace; readText uses both tests, so they must agree.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
        kind |= KindWhiteSpace;
      // The same range for which utf8ByteCount returns more than 1.
      if (c >= 0xC2 && c <= 0xF4)
        kind |= KindMultiByte;
      // Bytes from 127 up count as name characters, so names in UTF-8 pass without being decoded.
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 127)
        kind |= KindNameStart | KindNamePart;
      if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':')
        kind |= KindNamePart;
      kinds[c] = kind;
    }
  }
};

constexpr ByteKindTable byteKindTable;
const unsigned char* const byteKinds = byteKindTable.kinds;

bool isAsciiDigit(unsigned char c)
{
  return c >= '0' && c <= '9';
}

// The byte-order mark and the two non-characters that UTF-8 mode passes over as white space.
bool isUtf8Skippable(const unsigned char* p)
{
  // The tests run left to right and stop at the first mismatch, so a zero byte ends them before
  // anything after it is read.
  return p[0] == 0xEF && ((p[1] == 0xBB && p[2] == 0xBF) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)));
}

// Decodes the entity at position ('&'). Appends its character(s) to the text and returns the
// position after it; null when a character reference is malformed.
const char* readEntity(const char* position, std::string* text, XmlEncoding encoding)
{
  if (position[1] == '#')
  {
    const bool hex = position[2] == 'x';
    const char* digits = position + (hex ? 3 : 2);
    // The ';' may be found far beyond the reference, but the loop below rejects whatever is not a
    // digit on the way: "&#65 x;" fails at the space.
    const char* end = std::strchr(digits, ';');
    if (!end)
      return nullptr;
    // For "&#x41;" this becomes 4, then 4 * 16 + 1 = 65, the letter A. The limit in the loop keeps
    // the result at or below 0x0FFFFFFF * 16 + 15 = 0xFFFFFFFF, which fits even a 32-bit unsigned
    // long.
    unsigned long codePoint = 0;
    for (const char* p = digits; p < end; ++p)
    {
      const unsigned char c = static_cast<unsigned char>(*p);
      unsigned digit;
      if (isAsciiDigit(c))
        digit = c - '0';
      else if (hex && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        return nullptr;
      // Saturate: anything this large is above the last code point and stores nothing.
      if (codePoint < 0x10000000UL)
        codePoint = codePoint * (hex ? 16 : 10) + digit;
    }
    if (encoding == XmlEncodingUtf8)
      XmlBase::appendUtf8(codePoint, text);
    else
      text->push_back(static_cast<char>(codePoint & 0xFF));
    return end + 1;
  }
  for (const Entity& entity : entities)
  {
    if (std::strncmp(position, entity.text, entity.length) == 0)
    {
      text->push_back(entity.character);
      return position + entity.length;
    }
  }
  // Not an entity: the ampersand is dropped.
  return position + 1;
}
} // namespace

void* XmlBase::operator new(size_t bytes)
{
  if (void* object = operator new(bytes, std::nothrow))
    return object;
  throw std::bad_alloc();
}

void* XmlBase::operator new(size_t bytes, const std::nothrow_t&) noexcept
{
  return placeAfterHeader(std::malloc(headerSize + bytes), nullptr);
}

// Being noexcept, it reports failure as null; the new expression then skips the constructor and
// yields null, so the caller has to check. A null pool means the heap.
void* XmlBase::operator new(size_t bytes, XmlPool* pool) noexcept
{
  if (!pool)
    return operator new(bytes, std::nothrow);
  return placeAfterHeader(pool->allocate(headerSize + bytes), pool);
}

void XmlBase::operator delete(void* object) noexcept
{
  if (!object)
    return;
  // Steps back to the start of the block, where placeAfterHeader stored the pool; malloc returned
  // this address, not the object's, so free needs it.
  void* memory = static_cast<char*>(object) - headerSize;
  // A pooled object's memory goes back with its pool's blocks.
  if (!*static_cast<XmlPool**>(memory))
    std::free(memory);
}

void XmlBase::operator delete(void* object, const std::nothrow_t&) noexcept
{
  operator delete(object);
}

// The language calls this form when a constructor throws after the matching new with a pool.
void XmlBase::operator delete(void* object, XmlPool*) noexcept
{
  operator delete(object);
}

// Counts on from where the last call stopped, so the text is not rescanned from its start for each
// position. The first call only sets the starting point, a position behind the counted one changes
// nothing, and all positions must lie in the same text.
void XmlCursor::advanceTo(const char* position, XmlEncoding encoding)
{
  if (!position)
    return;
  if (!counted)
    counted = position;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(counted);
  const unsigned char* target = reinterpret_cast<const unsigned char*>(position);
  while (p < target && *p)
  {
    const unsigned char c = *p;
    if (c == '\n' || c == '\r')
    {
      ++row;
      column = 0;
      ++p;
      // "\r\n" and "\n\r" each count as one line break.
      if ((c == '\n' && *p == '\r') || (c == '\r' && *p == '\n'))
        ++p;
    }
    else if (c == '\t')
    {
      // Moves to the next tab stop: with a tabSize of 4, column 5 becomes (5 / 4 + 1) * 4 = 8.
      column = tabSize > 0 ? (column / tabSize + 1) * tabSize : column + 1;
      ++p;
    }
    else if (encoding == XmlEncodingUtf8 && c >= 0x80)
    {
      if (isUtf8Skippable(p))
      {
        // A byte-order mark or non-character takes up no column.
        p += 3;
        continue;
      }
      // One column per character; never step over the end of the text.
      const int count = XmlBase::utf8ByteCount(c);
      ++p;
      for (int i = 1; i < count && *p; ++i)
        ++p;
      ++column;
    }
    else
    {
      ++column;
      ++p;
    }
  }
  counted = reinterpret_cast<const char*>(p);
}

bool XmlBase::isWhiteSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int XmlBase::utf8ByteCount(unsigned char leadingByte)
{
  // Continuation bytes and bytes that cannot start a character count as single bytes, so a scan
  // always moves forward.
  if (leadingByte < 0xC2 || leadingByte > 0xF4)
    return 1;
  if (leadingByte <= 0xDF)
    return 2;
  if (leadingByte <= 0xEF)
    return 3;
  return 4;
}

// Puts the high bits in the leading byte and six bits in each following one: 0x20AC becomes E2 82
// AC. A value above 0x1FFFFF appends nothing.
void XmlBase::appendUtf8(unsigned long codePoint, std::string* text)
{
  if (codePoint < 0x80)
    text->push_back(static_cast<char>(codePoint));
  else if (codePoint < 0x800)
  {
    text->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    text->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
  else if (codePoint < 0x10000)
  {
    text->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    text->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
  else if (codePoint <= 0x1FFFFF)
  {
    text->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    text->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    text->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

const char* XmlBase::skipWhiteSpace(const char* position, XmlEncoding encoding)
{
  // Null means there was no text at all; text holding only white space gives the position of its
  // final zero byte instead, so callers test for both.
  if (!position || !*position)
    return nullptr;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(position);
  for (;;)
  {
    if (byteKinds[*p] & KindWhiteSpace)
      ++p;
    else if (encoding == XmlEncodingUtf8 && isUtf8Skippable(p))
      p += 3;
    else
      break;
  }
  return reinterpret_cast<const char*>(p);
}

bool XmlBase::startsWith(const char* text, const char* tag, bool ignoreCase)
{
  if (!text)
    return false;
  for (; *tag; ++text, ++tag)
  {
    char a = *text;
    char b = *tag;
    if (ignoreCase)
    {
      if (a >= 'A' && a <= 'Z')
        a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z')
        b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) // also stops at the end of the text, since the tag byte is not zero
      return false;
  }
  return true;
}

const char* XmlBase::readName(const char* position, std::string* name)
{
  const unsigned char* p = reinterpret_cast<const unsigned char*>(position);
  if (!p || !(byteKinds[*p] & KindNameStart))
  {
    name->clear();
    return nullptr;
  }
  const unsigned char* start = p;
  // The zero byte has no name flag, so the loop ends with the text at the latest.
  while (byteKinds[*p] & KindNamePart)
    ++p;
  name->assign(reinterpret_cast<const char*>(start), p - start);
  return reinterpret_cast<const char*>(p);
}

// Returns the position of the terminator, not past it, or of the final zero byte when the
// terminator is missing; null means a null position or a malformed character reference. With
// condense, " a \n b " becomes "a b".
const char* XmlBase::readText(const char* position, std::string* text, bool condense,
                              const char* terminator, XmlEncoding encoding)
{
  text->clear();
  if (!position)
    return nullptr;
  const char first = terminator[0];
  const bool utf8 = encoding == XmlEncodingUtf8;
  // Flags outside this mask are ignored, so white space is ordinary text unless condensing, and
  // the name flags of a multi-byte character do not matter.
  const unsigned char stopMask = KindEnd | KindAmpersand | (condense ? KindWhiteSpace : 0) | (utf8 ? KindMultiByte : 0);
  const char* p = position;
  if (condense)
  {
    while (isWhiteSpace(*p) || (utf8 && isUtf8Skippable(reinterpret_cast<const unsigned char*>(p))))
      p += isWhiteSpace(*p) ? 1 : 3;
  }
  bool pendingSpace = false;
  for (;;)
  {
    // Copy a run of ordinary characters in one go.
    const char* run = p;
    for (;;)
    {
      const unsigned char c = static_cast<unsigned char>(*p);
      const unsigned char kind = byteKinds[c] & stopMask;
      if (c == static_cast<unsigned char>(first))
      {
        if (startsWith(p, terminator, false))
          break;
      }
      else if (kind == KindMultiByte)
      {
        // Takes the character's bytes as one unit without testing them against the terminator;
        // only a zero byte cuts it short.
        const int count = utf8ByteCount(c);
        ++p;
        for (int i = 1; i < count && *p; ++i)
          ++p;
        continue;
      }
      else if (kind)
        break;
      ++p;
    }
    if (p != run)
    {
      // The space is written only once more text follows, which is why white space before the
      // terminator leaves none.
      if (pendingSpace)
      {
        text->push_back(' ');
        pendingSpace = false;
      }
      text->append(run, p - run);
    }
    const char c = *p;
    if (c == 0 || (c == first && startsWith(p, terminator, false)))
      return p;
    if (c == '&')
    {
      if (pendingSpace)
      {
        text->push_back(' ');
        pendingSpace = false;
      }
      p = readEntity(p, text, encoding);
      if (!p)
        return nullptr;
    }
    else
    {
      // White space while condensing: one space between words, none at the ends.
      pendingSpace = !text->empty();
      ++p;
    }
  }
}

// The result must be a different string from the input, since it is cleared first. Only the "&#x"
// form is passed through: "&#65;" comes out as "&amp;#65;".
void XmlBase::encodeString(const std::string& text, std::string* encoded)
{
  encoded->clear();
  encoded->reserve(text.size());
  const size_t length = text.size();
  size_t i = 0;
  while (i < length)
  {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '&' && i + 2 < length && text[i + 1] == '#' && text[i + 2] == 'x')
    {
      // A hexadecimal character reference is kept as it is, up to and including its ';'.
      const size_t end = text.find(';', i);
      const size_t stop = end == std::string::npos ? length : end + 1;
      encoded->append(text, i, stop - i);
      i = stop;
      continue;
    }
    switch (c)
    {
    case '&': encoded->append("&amp;"); break;
    case '<': encoded->append("&lt;"); break;
    case '>': encoded->append("&gt;"); break;
    case '"': encoded->append("&quot;"); break;
    case '\'': encoded->append("&apos;"); break;
    default:
      // Control characters become two-digit references, a line feed (0x0A) giving "&#x0A;". c is
      // unsigned, so UTF-8 bytes from 0x80 up do not land here and are copied as they are.
      if (c < 0x20)
      {
        static const char digits[] = "0123456789ABCDEF";
        encoded->append("&#x");
        encoded->push_back(digits[c >> 4]);
        encoded->push_back(digits[c & 0xF]);
        encoded->push_back(';');
      }
      else
        encoded->push_back(static_cast<char>(c));
    }
    ++i;
  }
}
