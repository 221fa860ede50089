#pragma once
// The walk the unit-file readers share: a section's "Number", checked against its entries, and its
// child elements taken in document order whatever their names, comments and other nodes passed
// over.

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

namespace SectionWalk
{
// How many entries of the section to read, the walk starting at first: its "Number" held against
// the elements from first on (only those of that name when a name is given). A "Number" that
// differs from them (negative, missing, past or short of the entries) is said in one line naming
// the file, and the walk reads the smaller of the two.
inline int checkedCount(const XmlElement* section, const XmlElement* first, const std::string& noun,
                        const char* name = nullptr)
{
    if (!section)
        return 0;
    return readListCount(section, countElements(first, name), "\"" + section->value() + "\"", noun);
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
