// The lead computation the launchers aim with.

#include "Game/Units/Core/InterceptPoint.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
TEST(InterceptPointTest, LeadsAMovingTargetAndAimsAtItWhenTheShotCannotCatchUp)
{
    struct Row
    {
        const char* name;
        Ogre::Vector3 velocity; // the target's
        Ogre::Vector3 shooter;
        float speed;
        Ogre::Vector3 expected;
    };
    const Ogre::Vector3 target(0.0f, 0.0f, 100.0f);
    // Moving sideways at 10 a second: after one second it is sqrt(100^2 + 10^2) away, so the
    // distance grows by 0.4988 and the shot of 100 closes at 99.5012 a second.
    const float k = 100.0f / (100.0f - (std::sqrt(100.0f * 100.0f + 10.0f * 10.0f) - 100.0f));
    const Row rows[] = {
        {"still", Ogre::Vector3::ZERO, Ogre::Vector3::ZERO, 100.0f, target},
        {"moving along with the shooter", Ogre::Vector3(10.0f, 0.0f, 0.0f), Ogre::Vector3(10.0f, 0.0f, 0.0f), 100.0f,
         target},
        {"sideways", Ogre::Vector3(10.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO, 100.0f,
         target + Ogre::Vector3(10.0f * k, 0.0f, 0.0f)},
        {"no launch speed", Ogre::Vector3(10.0f, 0.0f, 0.0f), Ogre::Vector3::ZERO, 0.0f, target},
        {"fleeing faster than the shot", Ogre::Vector3(0.0f, 0.0f, 50.0f), Ogre::Vector3::ZERO, 50.0f, target},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Ogre::Vector3 aim =
            predictInterceptPoint(target, row.velocity, Ogre::Vector3::ZERO, row.shooter, 100.0f, row.speed, 0.0f);
        EXPECT_TRUE(aim.positionEquals(row.expected, 1e-3f)) << aim;
        EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z));
    }
}
}
