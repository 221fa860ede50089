#pragma once
// Root of the XML document library: every node and attribute can print itself and parse itself
// from text. Also holds the parsing state shared by all node kinds (encoding, row/column cursor)
// and the text helpers (entities, names, white space) used by the parser and the printer.

#include <cstddef>
#include <cstdio>
#include <new>
#include <string>

class XmlPool;

// Character encoding of the text being parsed; every load starts undetermined.
enum XmlEncoding
{
  XmlEncodingUnknown = 0,
  XmlEncodingUtf8 = 1,
  XmlEncodingLegacy = 2
};

// Turns a text position into a row and a column (both from 0) for error locations. Counting is
// lazy: it runs forward from the position last counted only when an error is recorded.
struct XmlCursor
{
  int row = 0;
  int column = 0;
  const char* counted = nullptr; // position up to which row and column are counted
  int tabSize = 4;

  void advanceTo(const char* position, XmlEncoding encoding);
};

class XmlBase
{
public:
  XmlBase() = default;
  XmlBase(const XmlBase&) = delete;
  XmlBase& operator=(const XmlBase&) = delete;
  virtual ~XmlBase() = default;

  // Nodes and attributes come from the heap (plain `new`, `new (std::nothrow)`) or, when the
  // parser makes them, from their document's pool (`new (pool)`, nothrow; a null pool is the
  // heap). `delete` works on both: see XmlPool.h.
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void* operator new(size_t bytes, XmlPool* pool) noexcept;
  static void operator delete(void* object) noexcept;
  static void operator delete(void* object, const std::nothrow_t&) noexcept;
  static void operator delete(void* object, XmlPool* pool) noexcept;

  // Writes this construct as XML text, indented for the given depth (two spaces per level).
  virtual void print(FILE* file, int depth) const = 0;

  // Reads this construct from the zero-terminated text; returns the position just after it,
  // or null when it could not be read (the error is recorded in the owning document).
  virtual const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) = 0;

  // Text helpers shared by the parser and the printer.
  static bool isWhiteSpace(char c);
  // Passes over white space (and, in UTF-8 mode, the byte-order mark and the two non-characters
  // 0xEF 0xBF 0xBE / 0xEF 0xBF 0xBF). Null or the end of the text gives null.
  static const char* skipWhiteSpace(const char* position, XmlEncoding encoding);
  // Reads a name (letter, '_' or byte >= 127, then letters, digits, "_-.:" or bytes >= 127).
  // Returns the position after it, or null when there is no name there.
  static const char* readName(const char* position, std::string* name);
  // Reads characters up to the terminator or the end of the text, decoding entities;
  // condensing turns white-space runs into one space and trims both ends. Returns the position
  // of the terminator (not passed over) or of the end, or null when a character reference is
  // malformed.
  static const char* readText(const char* position, std::string* text, bool condense,
                              const char* terminator, XmlEncoding encoding);
  // Encodes text for output: & < > " ' as named entities, bytes below 0x20 as "&#xHH;",
  // an existing "&#x...;" reference kept as it is.
  static void encodeString(const std::string& text, std::string* encoded);
  // Compares the start of the text with a tag, optionally without regard to ASCII case.
  static bool startsWith(const char* text, const char* tag, bool ignoreCase);
  // Number of bytes of the UTF-8 character that starts with this byte.
  static int utf8ByteCount(unsigned char leadingByte);
  // Appends the UTF-8 sequence of a code point (nothing above 0x1FFFFF).
  static void appendUtf8(unsigned long codePoint, std::string* text);

  static const char* const errorDescriptions[];
  static const int errorCount;

  // Error ids recorded in XmlDocument (descriptions in errorDescriptions).
  enum ErrorId
  {
    XmlNoError = 0,
    XmlError,
    XmlErrorOpeningFile,
    XmlErrorOutOfMemory,
    XmlErrorParsingElement,
    XmlErrorFailedToReadElementName,
    XmlErrorReadingElementValue,
    XmlErrorReadingAttributes,
    XmlErrorParsingEmpty,
    XmlErrorReadingEndTag,
    XmlErrorParsingUnknown,
    XmlErrorParsingComment,
    XmlErrorParsingDeclaration,
    XmlErrorDocumentEmpty,
    XmlErrorEmbeddedNull,
    XmlErrorParsingCdata,
    XmlErrorDocumentTopOnly
  };
};
