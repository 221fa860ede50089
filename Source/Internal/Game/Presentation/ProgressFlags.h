#pragma once
// Six flags the play state raises while the player crosses the first area: each marks a goal of
// the first area's opening missions that the player has come close to (flags 2 to 5; 0 and 1
// stay false). A flag once set stays set.

#include <OgreVector.h>

#include <array>

class ProgressFlags
{
public:
    static constexpr int flagCount = 6;

    ProgressFlags() = default;

    // Every rendered pass of a play state.
    void update();

    // The flag the current goal raises once the player is near it; -1 for none. The ratio is the
    // distance still to go over the distance from the reference point to the target.
    static int flagFor(int eventCode, int goalIndex, int areaIndex, float ratio);
    // |target - player| / |reference - target|; a large value when reference and target meet.
    static float remainingRatio(const Ogre::Vector3& reference, const Ogre::Vector3& target,
                                const Ogre::Vector3& player);

    std::array<bool, flagCount> flags = {};
};
