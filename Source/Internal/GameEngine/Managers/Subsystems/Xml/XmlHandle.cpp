/*
 * Passes a null node on through each lookup as another null, so a chain of calls needs just one
 * check, at its end.
 */
#include "GameEngine/Managers/Subsystems/Xml/XmlHandle.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

XmlHandle XmlHandle::firstChildElement() const
{
  return XmlHandle(node ? node->firstChildElementAny() : nullptr);
}

XmlHandle XmlHandle::firstChildElement(const char* name) const
{
  return XmlHandle(node ? node->firstChildElement(name) : nullptr);
}

XmlElement* XmlHandle::toElement() const
{
  return node ? node->toElement() : nullptr;
}
