#pragma once
// The attributes of an element: a doubly-linked list in the order the attributes were added,
// ended by null at both ends. The set owns its attributes. It is two pointers wide, since every
// parsed element carries one.

#include "GameEngine/Managers/Subsystems/Xml/XmlAttribute.h"

class XmlAttributeSet
{
public:
  XmlAttributeSet() = default;
  XmlAttributeSet(const XmlAttributeSet&) = delete;
  XmlAttributeSet& operator=(const XmlAttributeSet&) = delete;
  ~XmlAttributeSet();

  // Appends the attribute at the end and takes ownership of it.
  void add(XmlAttribute* attribute);
  // Unlinks the attribute (it is not deleted; the caller owns it). An attribute the parser made
  // lives in its document's pool and must not outlive that document.
  void remove(XmlAttribute* attribute);

  // First or last attribute, or null when there is none.
  XmlAttribute* first();
  const XmlAttribute* first() const;
  XmlAttribute* last();
  const XmlAttribute* last() const;

  // The first attribute, in list order, whose name equals the name; null when there is none.
  XmlAttribute* find(const std::string& name);
  const XmlAttribute* find(const std::string& name) const;

private:
  XmlAttribute* head = nullptr;
  XmlAttribute* tail = nullptr;
};
