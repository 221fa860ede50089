#pragma once
// Builds and keeps the gates of a level. Shell until the gates: a gate request is logged and
// counted, and no gate is built.

#include <OgreQuaternion.h>
#include <OgreVector.h>

class Element;

class GateManager
{
public:
    GateManager() = default;

    // A gate of the type at the pose; sealed gates open only when the level is done; area and
    // level name where it leads. The shell answers null.
    Element* createGate(int type, const Ogre::Vector3& position, const Ogre::Quaternion& orientation, bool sealed,
                        int area, int level);

    int gateRequests = 0;
    int lastType = -1;
    Ogre::Vector3 lastPosition = Ogre::Vector3::ZERO;
};
