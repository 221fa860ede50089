#pragma once
// A model object with a rigid body. Minimal for now: it carries the velocities that the camera
// handlers read from their targets and the operations the physics manager's contact processing
// calls on the game object a collision shape names in its user pointer.

#include "GameEngine/Scene/ModelObject.h"

class ContactElement;

class PhysicalObject : public ModelObject
{
public:
    using ModelObject::ModelObject;

    PhysicalObject* asPhysicalObject() override { return this; }

    // World units per second, and radians per second.
    virtual Ogre::Vector3 getLinearVelocity() const { return linearVelocity; }
    virtual Ogre::Vector3 getAngularVelocity() const { return angularVelocity; }

    // Brings the scene node to where the body is (nothing while the object has no body).
    virtual void syncNodeFromBody() {}
    // The element this object belongs to; null for plain physical objects.
    virtual ContactElement* getOwnerElement() const { return nullptr; }
    // The "ObjectMaterial" kind 0..5 that chooses contact sounds.
    virtual int getMaterial() const { return material; }

    Ogre::Vector3 linearVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 angularVelocity = Ogre::Vector3::ZERO;
    int material = 1;
};
