#pragma once
// An element: a tag name, its attributes and its child nodes, with typed attribute access.
// Numbers are stored as attribute text; a Vector3 named N as NX, NY, NZ and a Quaternion
// as NW, NX, NY, NZ.

#include <OgrePrerequisites.h>

#include <cstdint>

#include "GameEngine/Managers/Subsystems/Xml/XmlAttributeSet.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlNode.h"

class XmlElement : public XmlNode
{
public:
  // Results of the typed queries.
  enum queryResult
  {
    queryFound = 0,     // the attribute was found and its text parsed
    queryMissing = 1,   // no attribute of that name (or a vector/quaternion component is missing)
    queryWrongType = 2  // the attribute exists but its text does not parse as the type
  };

  explicit XmlElement(const char* name);
  explicit XmlElement(const std::string& name);
  ~XmlElement() override;

  XmlAttributeSet& attributes() { return attributeSet; }
  const XmlAttributeSet& attributes() const { return attributeSet; }
  // The attribute's text, or null when there is no attribute of that name.
  const std::string* attribute(const std::string& name) const;

  // Replaces the value of the attribute of that name, or appends a new attribute. A name that
  // begins with "$" is always appended: such layout attributes ("$" set to a run of blanks) print
  // as a line break, four spaces and the blanks, and are never read back.
  void setAttribute(const char* name, const char* value);
  // Replaces or appends, with no exception for "$".
  void setAttribute(const std::string& name, const std::string& value);

  // The largest size a float read from a file may have; larger ones are refused like text that
  // is no number. The game's largest quantities (positions, lives) stay below a million, and
  // products and squares of numbers up to this size stay finite in a float.
  static constexpr float largestFloat = 1e7f;

  // Typed queries: return a queryResult; the target is written only when a value was converted.
  // An attribute whose text gives no number (text, an empty value, "nan", "inf", a float larger
  // than largestFloat) is refused with one log line naming the file and the attribute.
  int queryIntAttribute(const std::string& name, int* value) const;                // "%d"
  int queryFloatAttribute(const std::string& name, float* value) const;            // "%f"
  int queryInt64Attribute(const std::string& name, int64_t* value) const;          // "%lld"
  int queryStringAttribute(const std::string& name, std::string* value) const;     // found or missing
  int queryVector3Attribute(const std::string& name, Ogre::Vector3* value) const;  // X, Y, Z
  int queryQuaternionAttribute(const std::string& name, Ogre::Quaternion* value) const; // W, X, Y, Z
  // The same, with the value then kept within [low, high]: one outside is moved to the nearer
  // end, with one log line naming the file and the attribute. The readers use these for counts
  // that size loops or storage, and for masses and scales the physics divides by.
  int queryIntAttribute(const std::string& name, int* value, int low, int high) const;
  int queryFloatAttribute(const std::string& name, float* value, float low, float high) const;
  // The same, but a value outside [low, high] is not taken: the target keeps the value it has (a
  // setting's default), with one log line naming the file, the attribute, the value and what is
  // kept. queryWrongType then. For settings, where a value out of range is no nearer choice.
  int queryIntAttributeWithin(const std::string& name, int* value, int low, int high) const;
  int queryFloatAttributeWithin(const std::string& name, float* value, float low, float high) const;
  // Each component within [low, high], a kept default too; components read before a missing
  // one are kept, as by the plain query.
  int queryVector3Attribute(const std::string& name, Ogre::Vector3* value, float low, float high) const;
  bool hasVector3Attribute(const std::string& name) const;
  bool hasQuaternionAttribute(const std::string& name) const;

  // Typed setters: decimal integers; floats with six significant digits (shorter of fixed and
  // exponent notation). A value set twice occupies one attribute.
  void setIntAttribute(const std::string& name, int value);
  void setUnsignedAttribute(const std::string& name, unsigned int value);
  void setInt64Attribute(const std::string& name, int64_t value);
  void setFloatAttribute(const std::string& name, float value);
  void setVector3Attribute(const std::string& name, const Ogre::Vector3& value);
  void setQuaternionAttribute(const std::string& name, const Ogre::Quaternion& value);

  void print(FILE* file, int depth) const override;
  const char* parse(const char* text, XmlCursor* cursor, XmlEncoding encoding) override;

  const XmlElement* toElement() const override { return this; }
  XmlElement* toElement() override { return this; }
  XmlNode* clone() const override;

private:
  // Appends a new attribute, even when one of that name exists; out of memory is reported to the
  // document.
  void addAttribute(const std::string& name, const std::string& value);
  // Reads the content after the '>' of the start tag up to the "</" of the end tag.
  // The document (null when there is none) receives the errors and lends its node pool.
  const char* readContent(const char* text, XmlCursor* cursor, XmlEncoding encoding, XmlDocument* document);

  XmlAttributeSet attributeSet;
};
