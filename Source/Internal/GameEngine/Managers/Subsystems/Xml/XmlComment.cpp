/*
 * Writes a comment node as indented text and reads one back, keeping what stands between the
 * markers as the node's value.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlComment.h"

#include <new>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

XmlComment::XmlComment() : XmlNode(KindComment)
{
}

XmlComment::XmlComment(const std::string& text) : XmlNode(KindComment)
{
  setValue(text);
}

void XmlComment::print(FILE* file, int depth) const
{
  for (int i = 0; i < depth; ++i)
    std::fputs("  ", file);
  std::fputs("<!--", file);
  std::fwrite(value().data(), 1, value().size(), file);
  std::fputs("-->", file);
}

const char* XmlComment::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  const char* p = skipWhiteSpace(text, encoding);
  if (!startsWith(p, "<!--", false))
  {
    if (XmlDocument* document = getDocument())
      document->setError(XmlErrorParsingComment, p, cursor, encoding);
    return nullptr;
  }
  p = readText(p + 4, valueText(), false, "-->", encoding);
  // readText stops on the terminator or at the end of the text; an unclosed comment therefore
  // keeps all the rest, and only a real terminator is stepped over.
  if (p && *p)
    p += 3;
  return p;
}

XmlNode* XmlComment::clone() const
{
  XmlComment* copy = new (std::nothrow) XmlComment();
  if (copy)
    copyTo(copy);
  return copy;
}
