/*
 * Reads, prints and copies character data in two forms told apart by isCdata. Plain text is
 * decoded by readText and encoded again by encodeString, while a CDATA section is copied raw both
 * ways. parse sets the flag when it meets a CDATA opening, and print and clone follow it.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlText.h"

#include <cstring>
#include <new>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

XmlText::XmlText(const std::string& text) : XmlNode(KindText)
{
  setValue(text);
}

bool XmlText::isBlank() const
{
  for (char c : value())
    if (!isWhiteSpace(c))
      return false;
  return true;
}

void XmlText::print(FILE* file, int depth) const
{
  if (isCdata)
  {
    std::fputc('\n', file);
    for (int i = 0; i < depth; ++i)
      std::fputs("  ", file);
    std::fputs("<![CDATA[", file);
    std::fwrite(value().data(), 1, value().size(), file);
    std::fputs("]]>\n", file);
  }
  else
  {
    std::string encoded;
    encodeString(value(), &encoded);
    std::fwrite(encoded.data(), 1, encoded.size(), file);
  }
}

const char* XmlText::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  static const char cdataStart[] = "<![CDATA[";
  std::string* content = valueText();
  if (isCdata || startsWith(text, cdataStart, false))
  {
    isCdata = true;
    // Reached when setCdata had already set the flag but the text does not open a CDATA section.
    if (!startsWith(text, cdataStart, false))
    {
      if (XmlDocument* document = getDocument())
        document->setError(XmlErrorParsingCdata, text, cursor, encoding);
      return nullptr;
    }
    // Copied byte for byte up to "]]>" or the end of the text.
    const char* start = text + sizeof(cdataStart) - 1;
    const char* end = std::strstr(start, "]]>");
    if (!end)
      end = start + std::strlen(start);
    content->assign(start, end - start);
    // "<![CDATA[a<b]]>" gives the content "a<b" and a position just past "]]>". Without a
    // terminator the rest is taken and the position is the closing null.
    return *end ? end + 3 : end;
  }

  // Plain text ends at the '<' that follows it, which the content reading reads next.
  return readText(text, content, true, "<", encoding);
}

XmlNode* XmlText::clone() const
{
  XmlText* copy = new (std::nothrow) XmlText(value());
  if (copy)
    copy->isCdata = isCdata;
  return copy;
}
