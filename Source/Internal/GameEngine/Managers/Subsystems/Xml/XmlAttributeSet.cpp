#include "GameEngine/Managers/Subsystems/Xml/XmlAttributeSet.h"

XmlAttributeSet::XmlAttributeSet()
{
  sentinel.nextAttribute = &sentinel;
  sentinel.previousAttribute = &sentinel;
}

XmlAttributeSet::~XmlAttributeSet()
{
  XmlAttribute* attribute = sentinel.nextAttribute;
  while (attribute != &sentinel)
  {
    XmlAttribute* next = attribute->nextAttribute;
    delete attribute;
    attribute = next;
  }
}

void XmlAttributeSet::add(XmlAttribute* attribute)
{
  attribute->nextAttribute = &sentinel;
  attribute->previousAttribute = sentinel.previousAttribute;
  sentinel.previousAttribute->nextAttribute = attribute;
  sentinel.previousAttribute = attribute;
}

void XmlAttributeSet::remove(XmlAttribute* attribute)
{
  for (XmlAttribute* node = sentinel.nextAttribute; node != &sentinel; node = node->nextAttribute)
  {
    if (node == attribute)
    {
      node->previousAttribute->nextAttribute = node->nextAttribute;
      node->nextAttribute->previousAttribute = node->previousAttribute;
      node->nextAttribute = nullptr;
      node->previousAttribute = nullptr;
      return;
    }
  }
}

XmlAttribute* XmlAttributeSet::first()
{
  return sentinel.nextAttribute == &sentinel ? nullptr : sentinel.nextAttribute;
}

const XmlAttribute* XmlAttributeSet::first() const
{
  return sentinel.nextAttribute == &sentinel ? nullptr : sentinel.nextAttribute;
}

XmlAttribute* XmlAttributeSet::last()
{
  return sentinel.previousAttribute == &sentinel ? nullptr : sentinel.previousAttribute;
}

const XmlAttribute* XmlAttributeSet::last() const
{
  return sentinel.previousAttribute == &sentinel ? nullptr : sentinel.previousAttribute;
}

XmlAttribute* XmlAttributeSet::find(const std::string& name)
{
  for (XmlAttribute* node = sentinel.nextAttribute; node != &sentinel; node = node->nextAttribute)
  {
    if (node->attributeName == name)
      return node;
  }
  return nullptr;
}

const XmlAttribute* XmlAttributeSet::find(const std::string& name) const
{
  return const_cast<XmlAttributeSet*>(this)->find(name);
}
