#pragma once
// One child shape of a "COMPOUND" collision model: a shape name, a scale and a local pose, read
// from a "CollisionComponentData" block. The object that owns the component creates its shape
// when it builds its body and deletes it again; the component has no body and no scene node.

#include <LinearMath/btTransform.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class btCollisionShape;
class XmlElement;

class CollisionComponent
{
public:
    // Reads the component from the "CollisionComponentData" child of element.
    explicit CollisionComponent(const XmlElement* element);

    CollisionComponent(const CollisionComponent&) = delete;
    CollisionComponent& operator=(const CollisionComponent&) = delete;

    // A missing attribute leaves its member unchanged.
    void loadCollisionComponentData(const XmlElement* element);
    void saveCollisionComponentData(XmlElement* element) const;
    // localTransform := (localOrientation, localPosition).
    void updateTransform();

    // The "CollisionComponents" list of a physical-object block: the first "Number" child
    // elements, whatever their tag, each read as one component (appended to components).
    static void loadList(const XmlElement* block, std::vector<CollisionComponent*>& components);
    // Appends "CollisionComponents" with "Number" and one "CollisionComponent" per component.
    static void saveList(XmlElement* block, const std::vector<CollisionComponent*>& components);

    // Multiplied with the owner's scale to scale this child's shape.
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    // In the owner's unscaled frame until the owner's body build scales it and stores it back.
    Ogre::Vector3 localPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion localOrientation = Ogre::Quaternion::IDENTITY;
    btTransform localTransform = btTransform::getIdentity();
    btCollisionShape* shape = nullptr; // created and deleted by the owner
    std::string collisionModelFileName;
};
