#pragma once
// Markup the parser does not interpret (a DOCTYPE, for instance): kept as the text between
// '<' and '>' and printed back as it was.

#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

class XmlUnknown : public XmlNode
{
public:
  XmlUnknown();

  void print(FILE* file, int depth) const override;
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) override;

  const XmlUnknown* toUnknown() const override { return this; }
  XmlUnknown* toUnknown() override { return this; }
  XmlNode* clone() const override;
};
