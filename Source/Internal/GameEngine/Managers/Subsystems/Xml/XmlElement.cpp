#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReadScope.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>
#include <type_traits>

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlText.h"
#include "GameEngine/Managers/LogManager.h"

namespace
{
// Elements nested deeper than this are refused. Parsing, copying, printing and destroying a tree
// recurse once per level, so a few hundred kilobytes of "<a><a><a>..." would otherwise exhaust the
// stack and end the program; the game's own files nest fewer than ten levels.
constexpr int maximumNestingDepth = 1000;

// Skips leading white space and a '+' sign as the C library's formatted scan does;
// std::from_chars itself accepts neither.
const char* numberStart(const char* text)
{
  while (XmlBase::isWhiteSpace(*text))
    ++text;
  if (*text == '+' && text[1] != '-')
    ++text;
  return text;
}

// Scans a number like "%d", "%lld" or "%f", a float not depending on the C locale's decimal
// point; an integer written with a fraction or an exponent ("1.0") gives its integer part, as
// the files have relied on. Anything after the number but blanks ("12abc") leaves the target and
// fails: it was once read as 12 without a word, and is a typo the player should hear of. Out of
// range, or no digits, fails too (the C scan would be undefined). "nan" and "inf" are
// refused as well, and so is a float larger than XmlElement::largestFloat: no value of the game's
// files may be non-finite, NaN would pass every range check and clamp of the readers unchanged,
// and a huge one overflows the products and squares the physics and the scene make of it.
template <typename T>
bool scanNumber(const std::string& text, T* value)
{
  const char* start = numberStart(text.c_str());
  T result;
  const char* end = text.c_str() + text.size();
  const auto converted = std::from_chars(start, end, result);
  if (converted.ec != std::errc())
    return false;
  // The whole number as a float ends where the text's blanks begin.
  double whole = 0.0;
  const char* numberEnd = converted.ptr;
  if constexpr (!std::is_floating_point_v<T>)
  {
    const auto asFloat = std::from_chars(start, end, whole);
    if (asFloat.ptr > numberEnd)
      numberEnd = asFloat.ptr;
  }
  while (numberEnd < end && XmlBase::isWhiteSpace(*numberEnd))
    ++numberEnd;
  if (numberEnd != end)
    return false;
  if constexpr (std::is_floating_point_v<T>)
  {
    if (!std::isfinite(result) || std::fabs(result) > XmlElement::largestFloat)
      return false;
  }
  *value = result;
  return true;
}

// The file an element was read from, for log lines: the document's path, or "XML text" for a
// document parsed from memory.
std::string sourceName(const XmlElement* element)
{
  const XmlDocument* document = element->getDocument();
  if (document && !document->value().empty())
    return "\"" + document->value() + "\"";
  return "XML text";
}
}

std::string xmlSourceName(const XmlElement* element)
{
  return element ? sourceName(element) : "XML text";
}

void logFileLine(const XmlElement* element, const std::string& text, int level)
{
  logLine(element ? "File " + sourceName(element) + ": " + text : text, level);
}

int readListCount(const XmlElement* list, int held, const std::string& what, const std::string& noun)
{
  if (!list)
    return 0;
  int number = 0;
  list->queryIntAttribute("Number", &number);
  const int read = std::max(0, std::min(number, held));
  if (number != held)
    logFileLine(list, what + " names " + std::to_string(number) + " " + noun + " but holds " + std::to_string(held) +
                          "; " + std::to_string(read) + " are read");
  return read;
}

int countElements(const XmlElement* first, const char* name)
{
  int count = 0;
  for (const XmlNode* node = first; node; node = node->nextSibling())
    if (const XmlElement* element = node->toElement())
      if (!name || element->value() == name)
        ++count;
  return count;
}

void logSourceLine(const std::string& path, const std::string& text, int level)
{
  logLine(path.empty() ? text : "File \"" + path + "\": " + text, level);
}

void logReadLine(const std::string& text, int level)
{
  logSourceLine(readSourcePath(), text, level);
}

std::string readSourcePath()
{
  const std::string* file = XmlReadScope::current();
  return file ? *file : std::string();
}

std::string xmlSourcePath(const XmlElement* element)
{
  const XmlDocument* document = element ? element->getDocument() : nullptr;
  return document ? document->value() : std::string();
}

namespace
{
// One log line for an attribute whose text gives no usable number.
void reportUnusable(const XmlElement* element, const XmlAttribute* attribute)
{
  logFileLine(element, "attribute \"" + attribute->name() + "\" of <" + element->value() + "> is \"" +
                           attribute->value().substr(0, 40) + "\", not a usable number; it is ignored");
}

template <typename T>
int queryNumber(const XmlElement* element, const XmlAttribute* found, T* value)
{
  if (!found)
    return XmlElement::queryMissing;
  if (scanNumber(found->value(), value))
    return XmlElement::queryFound;
  reportUnusable(element, found);
  return XmlElement::queryWrongType;
}

// The float components of a vector or quaternion, attribute name + suffix each. A missing
// component fails as missing; the others are still converted where they parse.
int queryComponents(const XmlElement* element, const std::string& name, const char* const* suffixes,
                    float* const* fields, int count)
{
  bool allConverted = true;
  for (int i = 0; i < count; ++i)
  {
    const XmlAttribute* found = element->attributes().find(name + suffixes[i]);
    if (!found)
      return XmlElement::queryMissing;
    if (!scanNumber(found->value(), fields[i]))
    {
      reportUnusable(element, found);
      allConverted = false;
    }
  }
  return allConverted ? XmlElement::queryFound : XmlElement::queryWrongType;
}

// Keeps a read value within [low, high], with one log line naming the file and the attribute
// when it had to be moved.
template <typename T>
void clampRead(const XmlElement* element, const std::string& name, T* value, T low, T high)
{
  const T kept = std::clamp(*value, low, high);
  if (kept == *value)
    return;
  std::ostringstream line;
  line << "attribute \"" << name << "\" of <" << element->value() << "> is " << *value << ", outside " << low
       << " to " << high << "; " << kept << " is used";
  logFileLine(element, line.str());
  *value = kept;
}

// Takes a read value only within [low, high]; one outside is named in the log with the value the
// target keeps.
template <typename T>
int takeWithin(const XmlElement* element, const std::string& name, T* target, T low, T high)
{
  T read{};
  int found = XmlElement::queryMissing;
  if constexpr (std::is_same_v<T, int>)
    found = element->queryIntAttribute(name, &read);
  else
    found = element->queryFloatAttribute(name, &read);
  if (found != XmlElement::queryFound)
    return found;
  if (read >= low && read <= high)
  {
    *target = read;
    return XmlElement::queryFound;
  }
  std::ostringstream line;
  line << "attribute \"" << name << "\" of <" << element->value() << "> is " << read << ", outside " << low << " to "
       << high << "; " << *target << " is kept";
  logFileLine(element, line.str());
  return XmlElement::queryWrongType;
}

// Six significant digits, the shorter of fixed and exponent notation ("%g" of the double).
std::string formatFloat(float value)
{
  char buffer[64];
  const auto converted = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                       std::chars_format::general, 6);
  return std::string(buffer, converted.ptr);
}

template <typename T>
std::string formatInteger(T value)
{
  char buffer[32];
  const auto converted = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, converted.ptr);
}
} // namespace

XmlElement::XmlElement(const char* name) : XmlNode(KindElement)
{
  setValue(name ? name : "");
}

XmlElement::XmlElement(const std::string& name) : XmlNode(KindElement)
{
  setValue(name);
}

XmlElement::~XmlElement()
{
  clear();
}

const std::string* XmlElement::attribute(const std::string& name) const
{
  const XmlAttribute* found = attributeSet.find(name);
  return found ? &found->value() : nullptr;
}

void XmlElement::setAttribute(const char* name, const char* value)
{
  if (!name || !value)
    return;
  if (name[0] == '$')
    addAttribute(name, value);
  else
    setAttribute(std::string(name), std::string(value));
}

void XmlElement::setAttribute(const std::string& name, const std::string& value)
{
  if (XmlAttribute* found = attributeSet.find(name))
    found->setValue(value);
  else
    addAttribute(name, value);
}

void XmlElement::addAttribute(const std::string& name, const std::string& value)
{
  XmlAttribute* attribute = new (std::nothrow) XmlAttribute(name, value);
  if (!attribute)
  {
    if (XmlDocument* document = getDocument())
      document->setError(XmlErrorOutOfMemory, nullptr, nullptr, XmlEncodingUnknown);
    return;
  }
  attributeSet.add(attribute);
}

int XmlElement::queryIntAttribute(const std::string& name, int* value) const
{
  return queryNumber(this, attributeSet.find(name), value);
}

int XmlElement::queryFloatAttribute(const std::string& name, float* value) const
{
  return queryNumber(this, attributeSet.find(name), value);
}

int XmlElement::queryInt64Attribute(const std::string& name, int64_t* value) const
{
  return queryNumber(this, attributeSet.find(name), value);
}

int XmlElement::queryIntAttribute(const std::string& name, int* value, int low, int high) const
{
  const int result = queryIntAttribute(name, value);
  if (result == queryFound)
    clampRead(this, name, value, low, high);
  return result;
}

int XmlElement::queryIntAttributeWithin(const std::string& name, int* value, int low, int high) const
{
  return takeWithin(this, name, value, low, high);
}

int XmlElement::queryFloatAttributeWithin(const std::string& name, float* value, float low, float high) const
{
  return takeWithin(this, name, value, low, high);
}

int XmlElement::queryFloatAttribute(const std::string& name, float* value, float low, float high) const
{
  const int result = queryFloatAttribute(name, value);
  if (result == queryFound)
    clampRead(this, name, value, low, high);
  return result;
}

int XmlElement::queryVector3Attribute(const std::string& name, Ogre::Vector3* value, float low, float high) const
{
  const int result = queryVector3Attribute(name, value);
  static const char* const suffixes[] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i)
    clampRead(this, name + suffixes[i], &(*value)[i], low, high);
  return result;
}

int XmlElement::queryStringAttribute(const std::string& name, std::string* value) const
{
  const XmlAttribute* found = attributeSet.find(name);
  if (!found)
    return queryMissing;
  *value = found->value();
  return queryFound;
}

int XmlElement::queryVector3Attribute(const std::string& name, Ogre::Vector3* value) const
{
  static const char* const suffixes[] = {"X", "Y", "Z"};
  float* const fields[] = {&value->x, &value->y, &value->z};
  return queryComponents(this, name, suffixes, fields, 3);
}

int XmlElement::queryQuaternionAttribute(const std::string& name, Ogre::Quaternion* value) const
{
  static const char* const suffixes[] = {"W", "X", "Y", "Z"};
  const Ogre::Quaternion before = *value;
  float* const fields[] = {&value->w, &value->x, &value->y, &value->z};
  const int result = queryComponents(this, name, suffixes, fields, 4);
  // A quaternion of (nearly) no length is no rotation: normalising it gives NaN, which the scene
  // refuses with an assertion. Whether the file gave all of it or only some components, it is
  // refused here and the value stays as it was.
  if (!(value->Norm() > 1e-6f) && before.Norm() > 1e-6f)
  {
    logFileLine(this, "attribute \"" + name + "\" of <" + this->value() + "> is a rotation of no length; it is ignored");
    *value = before;
    return result == queryFound ? queryWrongType : result;
  }
  return result;
}

bool XmlElement::hasVector3Attribute(const std::string& name) const
{
  return attributeSet.find(name + "X") && attributeSet.find(name + "Y") && attributeSet.find(name + "Z");
}

bool XmlElement::hasQuaternionAttribute(const std::string& name) const
{
  return attributeSet.find(name + "W") && hasVector3Attribute(name);
}

void XmlElement::setIntAttribute(const std::string& name, int value)
{
  setAttribute(name, formatInteger(value));
}

void XmlElement::setUnsignedAttribute(const std::string& name, unsigned int value)
{
  setAttribute(name, formatInteger(value));
}

void XmlElement::setInt64Attribute(const std::string& name, int64_t value)
{
  setAttribute(name, formatInteger(value));
}

void XmlElement::setFloatAttribute(const std::string& name, float value)
{
  setAttribute(name, formatFloat(value));
}

void XmlElement::setVector3Attribute(const std::string& name, const Ogre::Vector3& value)
{
  setFloatAttribute(name + "X", value.x);
  setFloatAttribute(name + "Y", value.y);
  setFloatAttribute(name + "Z", value.z);
}

void XmlElement::setQuaternionAttribute(const std::string& name, const Ogre::Quaternion& value)
{
  setFloatAttribute(name + "W", value.w);
  setFloatAttribute(name + "X", value.x);
  setFloatAttribute(name + "Y", value.y);
  setFloatAttribute(name + "Z", value.z);
}

void XmlElement::print(FILE* file, int depth) const
{
  for (int i = 0; i < depth; ++i)
    std::fputs("  ", file);
  std::fprintf(file, "<%s", value().c_str());
  for (const XmlAttribute* attribute = attributeSet.first(); attribute; attribute = attribute->next())
  {
    std::fputc(' ', file);
    attribute->print(file, depth);
  }

  const XmlNode* child = firstChild();
  if (!child)
  {
    std::fputs(" />", file);
  }
  else if (child == lastChild() && child->toText())
  {
    std::fputc('>', file);
    child->print(file, depth + 1);
    std::fprintf(file, "</%s>", value().c_str());
  }
  else
  {
    std::fputc('>', file);
    for (; child; child = child->nextSibling())
    {
      if (!child->toText())
        std::fputc('\n', file);
      child->print(file, depth + 1);
    }
    std::fputc('\n', file);
    for (int i = 0; i < depth; ++i)
      std::fputs("  ", file);
    std::fprintf(file, "</%s>", value().c_str());
  }
}

const char* XmlElement::parse(const char* text, XmlCursor* cursor, XmlEncoding encoding)
{
  // One walk up the tree counts the ancestors (the document included) and finds the document,
  // which can only stand at the top. No element deeper than the limit is ever made, so the walk
  // stays short.
  int depth = 0;
  const XmlNode* top = this;
  for (const XmlNode* ancestor = parent(); ancestor; ancestor = ancestor->parent())
  {
    ++depth;
    top = ancestor;
  }
  XmlDocument* document = const_cast<XmlNode*>(top)->toDocument();
  XmlPool* pool = document ? document->nodePool() : nullptr;

  const char* p = skipWhiteSpace(text, encoding);
  if (!p || !*p)
  {
    if (document)
      document->setError(XmlErrorParsingElement, nullptr, nullptr, encoding);
    return nullptr;
  }
  if (*p != '<' || depth > maximumNestingDepth)
  {
    if (document)
      document->setError(XmlErrorParsingElement, p, cursor, encoding);
    return nullptr;
  }

  p = skipWhiteSpace(p + 1, encoding);
  const char* nameStart = p;
  p = readName(p, valueText());
  if (!p || !*p)
  {
    if (document)
      document->setError(XmlErrorFailedToReadElementName, nameStart, cursor, encoding);
    return nullptr;
  }

  while (p && *p)
  {
    const char* before = p;
    p = skipWhiteSpace(p, encoding);
    if (!p || !*p)
    {
      if (document)
        document->setError(XmlErrorReadingAttributes, before, cursor, encoding);
      return nullptr;
    }
    if (*p == '/')
    {
      ++p;
      if (*p != '>')
      {
        if (document)
          document->setError(XmlErrorParsingEmpty, p, cursor, encoding);
        return nullptr;
      }
      return p + 1;
    }
    if (*p == '>')
    {
      p = readContent(p + 1, cursor, encoding, document);
      if (!p || !*p)
        return nullptr;
      // The end tag must be "</" + name + ">" exactly.
      const std::string& tag = value();
      if (p[0] == '<' && p[1] == '/' && std::strncmp(p + 2, tag.c_str(), tag.size()) == 0 &&
          p[2 + tag.size()] == '>')
        return p + 3 + tag.size();
      if (document)
        document->setError(XmlErrorReadingEndTag, p, cursor, encoding);
      return nullptr;
    }

    XmlAttribute* attribute = new (pool) XmlAttribute;
    if (!attribute)
    {
      if (document)
        document->setError(XmlErrorOutOfMemory, p, cursor, encoding);
      return nullptr;
    }
    const char* attributeStart = p;
    p = attribute->parse(p, cursor, encoding, document);
    if (!p || !*p)
    {
      if (document)
        document->setError(XmlErrorParsingElement, attributeStart, cursor, encoding);
      delete attribute;
      return nullptr;
    }
    // A repeated name: the first attribute takes the repeated value, and the element fails
    // without an error of its own (what encloses it reports the failure).
    if (XmlAttribute* existing = attributeSet.find(attribute->name()))
    {
      existing->setValue(attribute->value());
      delete attribute;
      return nullptr;
    }
    attributeSet.add(attribute);
  }
  return p;
}

const char* XmlElement::readContent(const char* text, XmlCursor* cursor, XmlEncoding encoding,
                                    XmlDocument* document)
{
  XmlPool* pool = document ? document->nodePool() : nullptr;
  const char* p = text;
  for (;;)
  {
    // The text ending inside the content, after a child or after white space alike, leaves
    // this element open: a torn file, never a complete one.
    const char* end = p ? skipWhiteSpace(p, encoding) : nullptr;
    if (!end || !*end)
    {
      if (document)
        document->setError(XmlErrorReadingElementValue, p ? p + std::strlen(p) : nullptr, cursor, encoding);
      return nullptr;
    }
    p = end;

    if (*p != '<')
    {
      XmlText* textNode = new (pool) XmlText();
      if (!textNode)
      {
        if (document)
          document->setError(XmlErrorOutOfMemory, p, cursor, encoding);
        return nullptr;
      }
      textNode->parentNode = this;
      p = textNode->parse(p, cursor, encoding);
      if (textNode->isBlank())
        delete textNode;
      else
        linkEndChild(textNode);
    }
    else
    {
      if (p[1] == '/')
        return p;
      XmlNode* node = identify(p, encoding, pool);
      if (!node)
        return nullptr;
      p = node->parse(p, cursor, encoding);
      linkEndChild(node);
    }
  }
}

XmlNode* XmlElement::clone() const
{
  XmlElement* copy = new (std::nothrow) XmlElement(value());
  if (!copy)
    return nullptr;
  for (const XmlAttribute* attribute = attributeSet.first(); attribute; attribute = attribute->next())
    copy->setAttribute(attribute->name().c_str(), attribute->value().c_str());
  for (const XmlNode* child = firstChild(); child; child = child->nextSibling())
    copy->linkEndChild(child->clone());
  return copy;
}
