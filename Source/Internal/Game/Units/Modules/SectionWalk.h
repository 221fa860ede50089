#pragma once
// The walk the unit-file readers share: a section's "Number" and its child elements taken in
// document order whatever their names, comments and other nodes passed over.

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

namespace SectionWalk
{
// The element's "Number"; a missing or negative count is 0.
inline int count(const XmlElement* section)
{
    int number = 0;
    if (!section || section->queryIntAttribute("Number", &number) != 0 || number < 0)
        return 0;
    return number;
}

// The first element at or after node; null when there is none.
inline XmlElement* elementFrom(XmlNode* node)
{
    while (node && !node->toElement())
        node = node->nextSibling();
    return node ? node->toElement() : nullptr;
}

inline XmlElement* firstElement(XmlElement* parent)
{
    return parent ? elementFrom(parent->firstChild()) : nullptr;
}

inline XmlElement* nextElement(XmlElement* element)
{
    return element ? elementFrom(element->nextSibling()) : nullptr;
}
}
