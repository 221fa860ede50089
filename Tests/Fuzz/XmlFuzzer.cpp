// libFuzzer target for the XML parser: any bytes, parsed as a text and printed back, must neither
// crash nor read outside the text (AddressSanitizer checks the reads).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

namespace
{
void exerciseElements(XmlNode* node, int depth)
{
  for (XmlNode* child = node->firstChild(); child && depth < 64; child = child->nextSibling())
  {
    if (XmlElement* element = child->toElement())
    {
      for (const XmlAttribute* attribute = element->attributes().first(); attribute; attribute = attribute->next())
      {
        int number = 0;
        float real = 0;
        int64_t big = 0;
        element->queryIntAttribute(attribute->name(), &number);
        element->queryFloatAttribute(attribute->name(), &real);
        element->queryInt64Attribute(attribute->name(), &big);
      }
      Ogre::Vector3 vector(0, 0, 0);
      Ogre::Quaternion quaternion(1, 0, 0, 0);
      element->queryVector3Attribute("Position", &vector);
      element->queryQuaternionAttribute("Orientation", &quaternion);
      exerciseElements(element, depth + 1);
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The parser reads zero-terminated text: give it exactly the input and its terminator.
  std::unique_ptr<char[]> text(new char[size + 1]);
  std::memcpy(text.get(), data, size);
  text[size] = '\0';

  XmlDocument document;
  document.parse(text.get());
  exerciseElements(&document, 0);

  // Printing, copying and parsing the printed text again must be just as safe.
  char* printed = nullptr;
  size_t printedSize = 0;
  FILE* file = open_memstream(&printed, &printedSize);
  if (file)
  {
    document.saveFile(file);
    std::fclose(file);
    XmlDocument reparsed;
    reparsed.parse(printed);
    std::free(printed);
  }
  XmlDocument copy(document);
  (void)copy;
  return 0;
}
