#pragma once
// Stand-in for the light columns of the level mode until their class lands: the fields the goal
// manager and the items read, and the activation and reset as no-ops.

#include <OgreVector.h>

#include <cstdint>
#include <vector>

class LightColumns
{
public:
    void setActive(uint8_t /*pickUp*/) {}
    void reset() {}
    void update() {}
    void shiftPositions(const Ogre::Vector3& offset) { currentColumnPoint += offset; }

    int64_t advancedCount = 0;
    uint32_t bossCalls = 0;
    uint32_t currentIndex = 0;
    uint32_t activationStamp = 0;
    Ogre::Vector3 currentColumnPoint = Ogre::Vector3::ZERO;
    std::vector<Ogre::Vector3> columnPoints;
};
