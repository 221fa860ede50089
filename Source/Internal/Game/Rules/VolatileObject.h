#pragma once
// An object of a goals file that exists only while the viewpoint is near: the mission runner
// brings it into the world inside its radius (fading in) and takes it away outside.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>

class Element;
class Gate;

struct VolatileObject
{
    int32_t referenceType = -1;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    float radius = 0.0f;       // never negative
    Element* object = nullptr; // the live element, null while it is away
    Gate* gate = nullptr;      // the gate, when the object is one (object is then null while away)
    uint8_t keep = 0;          // 1: kept alive and unseen outside its radius
    uint8_t gone = 0;          // 1: lost for good, never brought back
};
