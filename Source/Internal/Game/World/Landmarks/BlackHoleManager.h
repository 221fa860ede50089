#pragma once
// Builds and keeps the black holes of a level (a level has at most a couple of them).

#include "Game/World/Elements/PooledElementManager.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>

#include <string>

class BlackHole;

class BlackHoleManager : public PooledElementManager
{
public:
    static constexpr int32_t poolCapacity = 2;
    static constexpr int32_t typeId = 1;
    static const char* const templatePath;

    BlackHoleManager() : PooledElementManager(poolCapacity) {}

    // A free black hole reset there, or a new one from the template scaled 100; both tinted with
    // the colour (second colour the colour halved). Null when the template builds none (logged).
    BlackHole* createBlackHole(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                               const Ogre::ColourValue& colour);
};
