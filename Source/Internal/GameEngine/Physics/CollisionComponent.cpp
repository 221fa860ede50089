/*
 * Reads and writes the child shapes of a compound model and keeps each pose in Bullet's form as
 * well. loadList creates components on the heap and appends them to the caller's vector, which
 * leaves their deletion to the caller. Whoever changes localPosition or localOrientation later
 * must call updateTransform, or localTransform keeps the old pose.
 */
#include "GameEngine/Physics/CollisionComponent.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/BulletConversions.h"

namespace
{
const char* const layoutBlanks = "                 "; // 17 blanks: one attribute per line
}

CollisionComponent::CollisionComponent(const XmlElement* element)
{
    // The pose has to be read before updateTransform converts it. Without a data block the
    // defaults stay, and localTransform is the identity.
    loadCollisionComponentData(element);
    updateTransform();
}

void CollisionComponent::loadCollisionComponentData(const XmlElement* element)
{
    const XmlElement* data = element ? element->firstChildElement("CollisionComponentData") : nullptr;
    if (!data)
        return;
    data->queryStringAttribute("CollisionModelFileName", &collisionModelFileName);
    data->queryVector3Attribute("ComponentScale", &scale);
    data->queryVector3Attribute("ComponentLocalPosition", &localPosition);
    data->queryQuaternionAttribute("ComponentLocalOrientation", &localOrientation);
}

void CollisionComponent::saveCollisionComponentData(XmlElement* element) const
{
    XmlElement* data = new XmlElement("CollisionComponentData");
    data->setAttribute("CollisionModelFileName", collisionModelFileName.c_str());
    data->setAttribute("$", layoutBlanks);
    data->setVector3Attribute("ComponentScale", scale);
    data->setAttribute("$", layoutBlanks);
    data->setVector3Attribute("ComponentLocalPosition", localPosition);
    data->setAttribute("$", layoutBlanks);
    data->setQuaternionAttribute("ComponentLocalOrientation", localOrientation);
    // element must not be null; it takes ownership of data.
    element->linkEndChild(data);
}

void CollisionComponent::updateTransform()
{
    localTransform.setRotation(toBullet(localOrientation));
    localTransform.setOrigin(toBullet(localPosition));
}

void CollisionComponent::loadList(const XmlElement* block, std::vector<CollisionComponent*>& components)
{
    const XmlElement* list = block ? block->firstChildElement("CollisionComponents") : nullptr;
    if (!list)
        return;
    // With three child elements, a "Number" of 5 reads three and a "Number" of 2 reads two; both
    // mismatches are logged.
    const int number =
        readListCount(list, countElements(list->firstChildElementAny(), nullptr), "\"CollisionComponents\"", "components");
    int read = 0;
    // Comments and text between the entries are passed over without counting toward number.
    for (const XmlNode* node = list->firstChild(); node && read < number; node = node->nextSibling())
        if (const XmlElement* child = node->toElement())
        {
            components.push_back(new CollisionComponent(child));
            ++read;
        }
}

void CollisionComponent::saveList(XmlElement* block, const std::vector<CollisionComponent*>& components)
{
    XmlElement* list = new XmlElement("CollisionComponents");
    // Taken from the vector, so the count matches the elements written below and loadList reads
    // them all back.
    list->setIntAttribute("Number", static_cast<int>(components.size()));
    for (const CollisionComponent* component : components)
    {
        // Each component needs an element of its own around its data block, because the loading
        // constructor looks for "CollisionComponentData" as a child of the element it is given.
        XmlElement* child = new XmlElement("CollisionComponent");
        component->saveCollisionComponentData(child);
        list->linkEndChild(child);
    }
    block->linkEndChild(list);
}
