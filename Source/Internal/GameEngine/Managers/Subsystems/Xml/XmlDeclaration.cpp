/*
 * Reads and writes the declaration through three strings, where an empty one means the field is
 * absent. After parsing, XmlDocument uses the encoding string to choose how the rest of the text
 * is read, if the encoding is still unknown.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"

#include <new>

#include "GameEngine/Managers/Subsystems/Xml/XmlAttribute.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"

XmlDeclaration::XmlDeclaration() : XmlNode(KindDeclaration)
{
}

XmlDeclaration::XmlDeclaration(const std::string& version, const std::string& encoding,
                               const std::string& standalone)
  : XmlNode(KindDeclaration), versionText(version), encodingText(encoding), standaloneText(standalone)
{
}

void XmlDeclaration::print(FILE* file, int depth) const
{
  print(file, depth, nullptr);
}

// The depth is not used, so the declaration is never indented.
void XmlDeclaration::print(FILE* file, int, std::string* text) const
{
  std::string out = "<?xml ";
  const std::pair<const char*, const std::string*> fields[] = {
    {"version=", &versionText}, {"encoding=", &encodingText}, {"standalone=", &standaloneText}};
  for (const auto& field : fields)
  {
    if (field.second->empty())
      continue;
    out += field.first;
    out += '"';
    out += *field.second;
    out += "\" ";
  }
  out += "?>";
  if (file)
    std::fputs(out.c_str(), file);
  if (text)
    *text += out;
}

const char* XmlDeclaration::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  const char* p = skipWhiteSpace(text, encoding);
  if (!startsWith(p, "<?xml", true))
  {
    if (XmlDocument* document = getDocument())
      document->setError(XmlErrorParsingDeclaration, nullptr, nullptr, encoding);
    return nullptr;
  }
  p += 5;
  // Emptied first so that a field missing from this text does not keep its value from an earlier
  // parse.
  versionText.clear();
  encodingText.clear();
  standaloneText.clear();

  while (p && *p)
  {
    if (*p == '>')
      return p + 1;
    p = skipWhiteSpace(p, encoding);
    if (!p || !*p)
      break;
    std::string* field = nullptr;
    if (startsWith(p, "version", true))
      field = &versionText;
    else if (startsWith(p, "encoding", true))
      field = &encodingText;
    else if (startsWith(p, "standalone", true))
      field = &standaloneText;

    if (field)
    {
      // Parsed without a document: errors inside the declaration are not recorded.
      XmlAttribute attribute;
      // A failed attribute gives null, which ends the loop and makes the whole parse return null.
      p = attribute.parse(p, cursor, encoding);
      *field = attribute.value();
    }
    else
    {
      // Passes over anything unrecognised, up to a blank or '>'. At the closing "?>" it steps over
      // the '?' and stops on the '>', which the next round sees and returns past.
      while (*p && *p != '>' && !isWhiteSpace(*p))
        ++p;
    }
  }
  return nullptr;
}

XmlNode* XmlDeclaration::clone() const
{
  return new (std::nothrow) XmlDeclaration(versionText, encodingText, standaloneText);
}
