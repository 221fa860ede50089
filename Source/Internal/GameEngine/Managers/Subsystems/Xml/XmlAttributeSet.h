#pragma once
// The attributes of an element: a circular doubly-linked list through a sentinel, in the
// order the attributes were added. The set owns its attributes.

#include "GameEngine/Managers/Subsystems/Xml/XmlAttribute.h"

class XmlAttributeSet
{
public:
  XmlAttributeSet();
  XmlAttributeSet(const XmlAttributeSet&) = delete;
  XmlAttributeSet& operator=(const XmlAttributeSet&) = delete;
  virtual ~XmlAttributeSet();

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
  XmlAttribute sentinel;
};
