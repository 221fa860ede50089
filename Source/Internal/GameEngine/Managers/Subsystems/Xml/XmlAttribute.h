#pragma once
// One name="value" pair of an element. Attributes live in their element's XmlAttributeSet.

#include "GameEngine/Managers/Subsystems/Xml/XmlBase.h"

class XmlDocument;

class XmlAttribute : public XmlBase
{
public:
  XmlAttribute() = default;
  XmlAttribute(const std::string& name, const std::string& value);

  const std::string& name() const { return attributeName; }
  const std::string& value() const { return attributeValue; }
  void setName(const std::string& name) { attributeName = name; }
  void setValue(const std::string& value) { attributeValue = value; }

  // The next or previous attribute of the element, or null at the ends of the list.
  XmlAttribute* next() { return nextAttribute; }
  const XmlAttribute* next() const { return nextAttribute; }
  XmlAttribute* previous() { return previousAttribute; }
  const XmlAttribute* previous() const { return previousAttribute; }

  // Prints name="value" (value in apostrophes when it holds a double quote); a "$" attribute
  // prints a line break, four spaces and its value, so that the attributes after it go on a new line.
  void print(FILE* file, int depth) const override;
  // Reads the attribute without recording errors anywhere.
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) override;
  // The same, recording the errors in the document (null: errors are not recorded). The element
  // that reads its attributes passes its document, so that no attribute carries a pointer to it.
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding, XmlDocument* document);

private:
  friend class XmlAttributeSet;

  std::string attributeName;
  std::string attributeValue;
  XmlAttribute* previousAttribute = nullptr;
  XmlAttribute* nextAttribute = nullptr;
};
