#pragma once
// Character data of an element, either plain text (entities decoded, white space condensed)
// or a CDATA section (kept byte for byte).

#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

class XmlText : public XmlNode
{
public:
  explicit XmlText(const std::string& text = std::string());

  bool cdata() const { return isCdata; }
  void setCdata(bool cdata) { isCdata = cdata; }

  void print(FILE* file, int depth) const override;
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) override;

  const XmlText* toText() const override { return this; }
  XmlText* toText() override { return this; }
  XmlNode* clone() const override;

  // True when the text is only white space (such text between elements is dropped).
  bool isBlank() const;

private:
  bool isCdata = false;
};
