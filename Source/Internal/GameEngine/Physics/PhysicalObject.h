#pragma once
// A model object with a rigid body. Minimal for now: the physics world is not built, so the
// object only carries the velocities that the camera handlers read from their targets.

#include "GameEngine/Scene/ModelObject.h"

class PhysicalObject : public ModelObject
{
public:
    using ModelObject::ModelObject;

    PhysicalObject* asPhysicalObject() override { return this; }

    // World units per second, and radians per second.
    virtual Ogre::Vector3 getLinearVelocity() const { return linearVelocity; }
    virtual Ogre::Vector3 getAngularVelocity() const { return angularVelocity; }

    Ogre::Vector3 linearVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 angularVelocity = Ogre::Vector3::ZERO;
};
