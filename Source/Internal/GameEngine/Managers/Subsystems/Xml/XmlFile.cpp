#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlComment.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDeclaration.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlHandle.h"

const std::string& XmlFile::separatorText()
{
  static const std::string text(111, '*');
  return text;
}

XmlElement* XmlFile::createDocument(XmlDocument* document, const char* rootName, bool withSeparator)
{
  document->linkEndChild(new XmlDeclaration("1.0", "", ""));
  XmlElement* root = new XmlElement(rootName);
  document->linkEndChild(root);
  if (withSeparator)
    addSeparator(root);
  return root;
}

void XmlFile::addSeparator(XmlElement* parent)
{
  parent->linkEndChild(new XmlComment(separatorText()));
}

XmlElement* XmlFile::addElement(XmlElement* parent, const char* name)
{
  XmlElement* element = new XmlElement(name);
  parent->linkEndChild(element);
  return element;
}

void XmlFile::addLineBreak(XmlElement* element, int blanks)
{
  element->setAttribute("$", std::string(blanks > 0 ? blanks : 0, ' ').c_str());
}

bool XmlFile::save(const XmlDocument& document, const std::string& path)
{
  return document.saveFile(path);
}

XmlElement* XmlFile::loadRoot(XmlDocument* document, const std::string& path, const char* rootName)
{
  if (!document->loadFile(path))
    return nullptr;
  if (rootName)
    return document->firstChildElement(rootName);
  return XmlHandle(document).firstChildElement().toElement();
}
