/*
 * Holds markup as raw text: parse stores what stands between '<' and the next '>', print puts the
 * brackets back, and clone copies the stored value.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlUnknown.h"

#include <cstring>
#include <new>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

XmlUnknown::XmlUnknown() : XmlNode(KindUnknown)
{
}

void XmlUnknown::print(FILE* file, int depth) const
{
  for (int i = 0; i < depth; ++i)
    std::fputs("  ", file);
  std::fputc('<', file);
  std::fwrite(value().data(), 1, value().size(), file);
  std::fputc('>', file);
}

const char* XmlUnknown::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  const char* p = skipWhiteSpace(text, encoding);
  if (!p || *p != '<')
  {
    if (XmlDocument* document = getDocument())
      document->setError(XmlErrorParsingUnknown, p, cursor, encoding);
    return nullptr;
  }
  ++p;
  // "<!DOCTYPE a>" gives the value "!DOCTYPE a". With no '>' the rest of the text becomes the
  // value and the returned position is its end.
  const char* end = std::strchr(p, '>');
  if (!end)
    end = p + std::strlen(p);
  setValue(std::string(p, end - p));
  return *end ? end + 1 : end;
}

XmlNode* XmlUnknown::clone() const
{
  XmlUnknown* copy = new (std::nothrow) XmlUnknown();
  if (copy)
    copyTo(copy);
  return copy;
}
