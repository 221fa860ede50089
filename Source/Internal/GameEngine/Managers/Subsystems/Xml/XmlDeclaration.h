#pragma once
// The declaration "<?xml version=... encoding=... standalone=...?>". The game's writers
// use version "1.0" and no encoding or standalone, which prints as <?xml version="1.0" ?>.

#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

class XmlDeclaration : public XmlNode
{
public:
  XmlDeclaration();
  XmlDeclaration(const std::string& version, const std::string& encoding, const std::string& standalone);

  const std::string& version() const { return versionText; }
  const std::string& encoding() const { return encodingText; }
  const std::string& standalone() const { return standaloneText; }

  void print(FILE* file, int depth) const override;
  // Prints to the file when there is one, and appends to the text when it is given.
  virtual void print(FILE* file, int depth, std::string* text) const;
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) override;

  const XmlDeclaration* toDeclaration() const override { return this; }
  XmlDeclaration* toDeclaration() override { return this; }
  XmlNode* clone() const override;

private:
  std::string versionText;
  std::string encodingText;
  std::string standaloneText;
};
