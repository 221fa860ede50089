/*
 * Reads and prints one name="value" pair. Parsing goes strictly in order through the name, the '='
 * and a quoted or bare value, using the scanners of XmlBase, and gives back the position after the
 * value or null on failure. The name is stored before the rest is checked, so a failed parse can
 * leave it set.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlAttribute.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

XmlAttribute::XmlAttribute(const std::string& name, const std::string& value)
  : attributeName(name), attributeValue(value)
{
}

void XmlAttribute::print(FILE* file, int) const
{
  std::string name;
  std::string value;
  encodeString(attributeName, &name);
  encodeString(attributeValue, &value);
  if (attributeValue.find('"') == std::string::npos)
  {
    if (!attributeName.empty() && attributeName[0] == '$')
      std::fprintf(file, "\n    %s", value.c_str());
    else
      std::fprintf(file, "%s=\"%s\"", name.c_str(), value.c_str());
  }
  else
    std::fprintf(file, "%s='%s'", name.c_str(), value.c_str());
}

const char* XmlAttribute::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  return parse(text, cursor, encoding, nullptr);
}

const char* XmlAttribute::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding, XmlDocument* owningDocument)
{
  const char* p = skipWhiteSpace(text, encoding);
  if (!p || !*p)
    return nullptr;

  // Kept as the error position, since readName returns null for a bad name.
  const char* nameStart = p;
  p = readName(p, &attributeName);
  if (!p || !*p)
  {
    if (owningDocument)
      owningDocument->setError(XmlErrorReadingAttributes, nameStart, cursor, encoding);
    return nullptr;
  }
  p = skipWhiteSpace(p, encoding);
  if (!p || *p != '=')
  {
    if (owningDocument)
      owningDocument->setError(XmlErrorReadingAttributes, p, cursor, encoding);
    return nullptr;
  }
  ++p;
  p = skipWhiteSpace(p, encoding);
  if (!p || !*p)
  {
    if (owningDocument)
      owningDocument->setError(XmlErrorReadingAttributes, p, cursor, encoding);
    return nullptr;
  }

  if (*p == '\'' || *p == '"')
  {
    // Only the opening quote's own kind ends the value, so 'a"b' gives a"b.
    const char terminator[2] = {*p, 0};
    p = readText(p + 1, &attributeValue, false, terminator, encoding);
    // readText stops on the quote or on the final zero byte; only the quote is stepped over.
    if (p && *p)
      ++p;
    return p;
  }

  // An unquoted value runs up to white space, '/' or '>'.
  const char* start = p;
  // Entities are not decoded here: a=b&lt; keeps the text b&lt; unchanged.
  while (*p && !isWhiteSpace(*p) && *p != '/' && *p != '>')
  {
    if (*p == '\'' || *p == '"')
    {
      if (owningDocument)
        owningDocument->setError(XmlErrorReadingAttributes, p, cursor, encoding);
      return nullptr;
    }
    ++p;
  }
  attributeValue.assign(start, p - start);
  return p;
}
