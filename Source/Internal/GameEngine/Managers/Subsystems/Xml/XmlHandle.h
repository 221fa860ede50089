#pragma once
// A copyable wrapper of a node pointer that may be null, for chained lookups without checks.

class XmlNode;
class XmlElement;

class XmlHandle
{
public:
  explicit XmlHandle(XmlNode* node) : node(node) {}

  // Handle to the first child element of the wrapped node, whatever its name (null handle
  // when there is none or this handle is null).
  XmlHandle firstChildElement() const;
  // Handle to the first child element of that name.
  XmlHandle firstChildElement(const char* name) const;

  XmlNode* toNode() const { return node; }
  XmlElement* toElement() const;

private:
  XmlNode* node;
};
