#pragma once
// A comment "<!--text-->". The writers put a separator comment of 111 '*' between blocks.

#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

class XmlComment : public XmlNode
{
public:
  XmlComment();
  explicit XmlComment(const std::string& text);

  void print(FILE* file, int depth) const override;
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) override;

  const XmlComment* toComment() const override { return this; }
  XmlComment* toComment() override { return this; }
  XmlNode* clone() const override;
};
