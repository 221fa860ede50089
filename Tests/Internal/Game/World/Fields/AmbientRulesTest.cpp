// The rules of the cloud shells and the ether rays: the mirror ahead of the travel plane, the
// cloud's sine fade and the ether region's sizes, budget and fade.

#include "Game/World/Fields/AmbientRules.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AmbientRulesTest, CandidatesBehindThePlaneAreMirroredAhead)
{
    const Ogre::Vector3 centre(100.0f, 0.0f, 0.0f);
    const Ogre::Vector3 ahead = Ogre::Vector3::UNIT_X;
    // Behind: mirrored, same distance from the centre, now ahead.
    const Ogre::Vector3 back(-30.0f, 40.0f, 0.0f);
    const Ogre::Vector3 mirrored = AmbientRules::mirrorAhead(centre, back, ahead);
    EXPECT_EQ(mirrored, centre + Ogre::Vector3(30.0f, 40.0f, 0.0f));
    EXPECT_TRUE(AmbientRules::isBehind(centre, centre + back, ahead));
    EXPECT_FALSE(AmbientRules::isBehind(centre, mirrored, ahead));
    // Ahead already: kept.
    EXPECT_EQ(AmbientRules::mirrorAhead(centre, Ogre::Vector3(5.0f, 1.0f, 0.0f), ahead), centre + Ogre::Vector3(5.0f, 1.0f, 0.0f));
    // No travel direction: never behind, never mirrored.
    EXPECT_FALSE(AmbientRules::isBehind(centre, centre + back, Ogre::Vector3::ZERO));
    EXPECT_EQ(AmbientRules::mirrorAhead(centre, back, Ogre::Vector3::ZERO), centre + back);
}

TEST(AmbientRulesTest, CloudFadeBySineOfSquaredDistance)
{
    const float r = 1000.0f;
    EXPECT_FLOAT_EQ(AmbientRules::cloudAlpha(0.4f, 0.0f, r), 0.0f);
    EXPECT_NEAR(AmbientRules::cloudAlpha(0.4f, 0.5f * 0.9025f * r * r, r), 0.4f, 1e-5f); // peak, about 0.67 R
    EXPECT_NEAR(AmbientRules::cloudAlpha(0.5f, 0.9025f * r * r, r), 0.0f, 1e-5f);        // 0.95 R
    EXPECT_NEAR(AmbientRules::cloudAlpha(0.5f, 4.0f * r * r, r), 0.0f, 1e-5f);
}

TEST(AmbientRulesTest, EtherRegionBySpeed)
{
    const AmbientRules::EtherSizes rest = AmbientRules::etherSizes(0.0f);
    EXPECT_FLOAT_EQ(rest.inner, 16.0f);
    EXPECT_FLOAT_EQ(rest.outer, 20.0f);
    EXPECT_NEAR(rest.rayScale.z, 0.019f, 1e-6f);
    EXPECT_FLOAT_EQ(rest.rayScale.x, 3.0f);
    // At rest the budget is 0: one out-of-range ray may still move (budget >= moved = 0).
    EXPECT_FLOAT_EQ(AmbientRules::etherBudget(0.02f, 0.0f, rest.outer), 0.0f);

    const AmbientRules::EtherSizes fast = AmbientRules::etherSizes(1000.0f);
    EXPECT_FLOAT_EQ(fast.inner, 96.0f);
    EXPECT_FLOAT_EQ(fast.outer, 120.0f);
    EXPECT_NEAR(fast.stretch, 5.0f * std::pow(10.0f, 1.2f), 1e-3f);
    EXPECT_NEAR(fast.rayScale.z, 31.7f, 0.05f);
    EXPECT_NEAR(AmbientRules::etherBudget(0.02f, 1000.0f, fast.outer), 0.02f * 50.0f * 1000.0f / 120.0f, 1e-4f);

    EXPECT_FLOAT_EQ(AmbientRules::etherAlpha(16.0f * 16.0f, 16.0f, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(AmbientRules::etherAlpha(20.0f * 20.0f, 16.0f, 20.0f), 0.0f); // exactly outer: 0
    EXPECT_FLOAT_EQ(AmbientRules::etherAlpha(328.0f, 16.0f, 20.0f), 0.5f);
}
