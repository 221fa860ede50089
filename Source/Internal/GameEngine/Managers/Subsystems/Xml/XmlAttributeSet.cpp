/*
 * Keeps an element's attributes in a list threaded through their own link fields, so adding
 * allocates nothing and an attribute can be in one set at a time. head and tail are both null when
 * the set is empty, and add and remove keep them in step.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlAttributeSet.h"

XmlAttributeSet::~XmlAttributeSet()
{
  XmlAttribute* attribute = head;
  while (attribute)
  {
    // Read first, because the delete destroys the link.
    XmlAttribute* next = attribute->nextAttribute;
    delete attribute;
    attribute = next;
  }
}

void XmlAttributeSet::add(XmlAttribute* attribute)
{
  attribute->nextAttribute = nullptr;
  attribute->previousAttribute = tail;
  if (tail)
    tail->nextAttribute = attribute;
  else
    head = attribute;
  tail = attribute;
}

void XmlAttributeSet::remove(XmlAttribute* attribute)
{
  // The search makes removing an attribute of another set do nothing, instead of damaging that
  // set's links.
  for (XmlAttribute* node = head; node; node = node->nextAttribute)
  {
    if (node == attribute)
    {
      if (node->previousAttribute)
        node->previousAttribute->nextAttribute = node->nextAttribute;
      else
        head = node->nextAttribute;
      if (node->nextAttribute)
        node->nextAttribute->previousAttribute = node->previousAttribute;
      else
        tail = node->previousAttribute;
      node->nextAttribute = nullptr;
      node->previousAttribute = nullptr;
      return;
    }
  }
}

XmlAttribute* XmlAttributeSet::first()
{
  return head;
}

const XmlAttribute* XmlAttributeSet::first() const
{
  return head;
}

XmlAttribute* XmlAttributeSet::last()
{
  return tail;
}

const XmlAttribute* XmlAttributeSet::last() const
{
  return tail;
}

XmlAttribute* XmlAttributeSet::find(const std::string& name)
{
  // Names are compared exactly, case included.
  for (XmlAttribute* node = head; node; node = node->nextAttribute)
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
