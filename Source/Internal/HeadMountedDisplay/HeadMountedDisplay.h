#pragma once
// The game's head-mounted-display object. Minimal for now: no display runtime is built, so no
// device is ever found and the head orientation stays the identity.

#include <OgreQuaternion.h>

class HeadMountedDisplay
{
public:
    HeadMountedDisplay() = default;
    ~HeadMountedDisplay() { shutdown(); }
    HeadMountedDisplay(const HeadMountedDisplay&) = delete;
    HeadMountedDisplay& operator=(const HeadMountedDisplay&) = delete;

    bool initialize() { return false; }
    void update() {}
    void shutdown() {}

    Ogre::Quaternion headOrientation = Ogre::Quaternion::IDENTITY;
};
