#include "GameEngine/Physics/PartContainer.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/ComponentOwner.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

void PartContainer::setScaleRelative(const Ogre::Vector3& v)
{
    const Ogre::Vector3 current = owner ? owner->getScale() : Ogre::Vector3::UNIT_SCALE;
    // A zero component of the owner's scale leaves that axis as it is.
    setScale(Ogre::Vector3(current.x != 0.0f ? v.x / current.x : 1.0f, current.y != 0.0f ? v.y / current.y : 1.0f,
                           current.z != 0.0f ? v.z / current.z : 1.0f));
}

std::vector<XmlElement*> PartContainer::countedChildren(XmlElement* list, const std::string& what)
{
    std::vector<XmlElement*> children;
    if (!list)
        return children;
    // The entries the "Number" is held against: a structure's list of hulls also holds its
    // "LINKS" block, which is no entry.
    int held = 0;
    for (const XmlNode* node = list->firstChild(); node; node = node->nextSibling())
        if (const XmlElement* element = node->toElement())
            held += element->value() != "LINKS" ? 1 : 0;
    const int count = readListCount(list, held, what, "children");
    for (XmlNode* node = list->firstChild(); node && static_cast<int>(children.size()) < count;
         node = node->nextSibling())
        if (XmlElement* element = node->toElement())
            children.push_back(element);
    return children;
}
