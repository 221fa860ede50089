// The numbers each affector type makes of a request's start scale and power, and the curves of
// growth, visibility, push and drain that affectors follow.

#include "Game/World/Fields/AffectorTypes.h"

#include <gtest/gtest.h>

// Runs each type's start scale and power through computeNumbers and compares all five results,
// then checks that types outside 0 to 13 are refused without writing to the output.
TEST(AffectorTypesTest, NumbersPerTypeFromStartScaleAndPower)
{
    struct Case
    {
        int type;
        float s, p;
        // Aggregate order matters here: start scale, final scale, growth time, life time,
        // strength. A life time of 0 stands for a permanent affector.
        AffectorNumbers expected;
    };
    // Types 0 and 12 appear at two powers because their times do not simply scale. Type 0 at power
    // 100 gets 100 / 20 = 5 s; at 400 the same rule would give 20 s, but the result stops at 15 s
    // while strength still rises to 400000.
    const Case cases[] = {
        {0, 2.0f, 100.0f, {2.0f, 100.0f, 5.0f, 5.0f, 100000.0f}},
        {0, 2.0f, 400.0f, {2.0f, 400.0f, 15.0f, 15.0f, 400000.0f}}, // times capped, strength not
        {1, 1.0f, 100.0f, {1.0f, 50.0f, 4.0f, 8.0f, 1000000.0f}},
        {2, 1.0f, 100.0f, {1.0f, 1000.0f, 5.0f, 5.0f, 100000.0f}},
        {3, 1.0f, 100.0f, {1.0f, 50.0f, 5.0f, 5.0f, 1000000.0f}},
        {4, 1.0f, 100.0f, {1.0f, 50.0f, 5.0f, 5.0f, 1000000.0f}},
        {5, 3.0f, 100.0f, {3.0f, 3.0f, 6.0f, 6.0f, 1000000.0f}}, // never grows
        {6, 1.0f, 100.0f, {1.0f, 50.0f, 5.0f, 5.0f, 1000000.0f}},
        {7, 99.0f, 2.0f, {20.0f, 20.0f, 1.0f, 0.0f, 10000.0f}},  // fixed, permanent, s ignored
        {8, 99.0f, 2.0f, {1.0f, 120.0f, 2.0f, 0.0f, 200.0f}},
        {9, 1.0f, 100.0f, {1.0f, 100.0f, 0.05f, 0.05f, 100000.0f}},
        {10, 1.0f, 100.0f, {1.0f, 100.0f, 10.0f, 10.0f, 10000000.0f}},
        {11, 1.0f, 100.0f, {1.0f, 100.0f, 5.0f, 5.0f, 100000.0f}},
        {12, 1.0f, 10.0f, {1.0f, 100.0f, 5.0f, 10.0f, 100000.0f}},
        {12, 1.0f, 100.0f, {1.0f, 1000.0f, 15.0f, 15.0f, 1000000.0f}},
        {13, 1.0f, 100.0f, {1.0f, 50.0f, 5.0f, 5.0f, 1000000.0f}},
    };
    for (const Case& c : cases)
    {
        // Names the type in a failure message, since the expectations below would otherwise look
        // alike for every row.
        SCOPED_TRACE(c.type);
        AffectorNumbers n;
        ASSERT_TRUE(AffectorTypes::computeNumbers(c.type, c.s, c.p, n));
        EXPECT_FLOAT_EQ(n.startScale, c.expected.startScale);
        EXPECT_FLOAT_EQ(n.finalScale, c.expected.finalScale);
        EXPECT_FLOAT_EQ(n.growthTime, c.expected.growthTime);
        EXPECT_FLOAT_EQ(n.lifeTime, c.expected.lifeTime);
        EXPECT_FLOAT_EQ(n.strength, c.expected.strength);
    }
    // A sentinel value shows that a refused type leaves the caller's numbers as they were, so the
    // return value must be checked before using them.
    AffectorNumbers untouched;
    untouched.strength = 7.0f;
    EXPECT_FALSE(AffectorTypes::computeNumbers(-1, 1.0f, 1.0f, untouched));
    EXPECT_FALSE(AffectorTypes::computeNumbers(14, 1.0f, 1.0f, untouched));
    EXPECT_EQ(untouched.strength, 7.0f);
    EXPECT_EQ(AffectorTypes::find(14), nullptr);
    EXPECT_TRUE(AffectorTypes::find(12)->burst);
    EXPECT_STREQ(AffectorTypes::find(13)->meshName, "flame_I_1.mesh");
    EXPECT_STREQ(AffectorTypes::find(0)->templatePath, "..//XML//Affectors//AffectorSpherePhysical.xml");
}

TEST(AffectorTypesTest, MaskBitsAskForTheirTypesInOrder)
{
    // Only four of these six bits ask for an affector; 0x20 and 0x80000 add nothing.
    const auto requests = AffectorTypes::maskRequests(0x4u | 0x8u | 0x10u | 0x2000u | 0x20u | 0x80000u, 2.0f, 3.0f);
    // Must stop the test on a mismatch, because the checks below index up to element 3.
    ASSERT_EQ(requests.size(), 4u);
    const int types[] = {0, 9, 2, 11};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(requests[i].type, types[i]);
    EXPECT_FLOAT_EQ(requests[1].startScale, 12.0f);
    EXPECT_FLOAT_EQ(requests[1].power, 120.0f);
    EXPECT_FLOAT_EQ(requests[3].power, 6.0f);
    // Every one of the low 20 bits except 0x4, 0x8, 0x10 and 0x2000 is set, and still no request
    // results.
    EXPECT_TRUE(AffectorTypes::maskRequests(0xFFFFFu & ~0x201Cu, 1.0f, 1.0f).empty());
}

TEST(AffectorTypesTest, GrowthVisibilityPushAndDrain)
{
    EXPECT_FLOAT_EQ(AffectorTypes::growthFactor(0.0f, 2.0f), 0.0f);
    // Growth eases out as a cubic: halfway through, 1 - (1 - 1/2)^3 = 0.875.
    EXPECT_FLOAT_EQ(AffectorTypes::growthFactor(1.0f, 2.0f), 0.875f);
    EXPECT_FLOAT_EQ(AffectorTypes::growthFactor(3.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(AffectorTypes::growthFactor(0.0f, 0.0f), 1.0f); // zero growth time: full at once
    EXPECT_FLOAT_EQ(AffectorTypes::visibility(0.0f, 4.0f), 0.0f);
    // Visibility peaks when the cubic curve over the life time reaches one half, not at half the
    // time. For a 4 s life that is about 0.825 s, as (1 - 0.825 / 4)^3 is about 0.5.
    EXPECT_NEAR(AffectorTypes::visibility(4.0f * (1.0f - std::cbrt(0.5f)), 4.0f), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(AffectorTypes::visibility(4.0f, 4.0f), 0.0f);
    // With a life time of 0 there is no ratio to take, so permanent affectors get set values: 0.5
    // here and 0.1 for the fade factor.
    EXPECT_FLOAT_EQ(AffectorTypes::visibility(1.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(AffectorTypes::fadeFactor(1.0f, 0.0f), 0.1f);

    const Ogre::Vector3 centre(1.0f, 2.0f, 3.0f);
    // At the centre no push; 0.5 units away as if at 1 unit; 10 units away 100 k / 10.
    EXPECT_EQ(AffectorTypes::pushForce(centre, centre, 0.0f, 1000.0f, 0.01f), Ogre::Vector3::ZERO);
    const Ogre::Vector3 half = AffectorTypes::pushForce(centre, centre + Ogre::Vector3(0.5f, 0, 0), 0.0f, 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ(half.x, 0.5f * 1000.0f / 0.01f);
    // Growth 0.5 leaves half the strength, 500. Dividing by the 0.01 s step gives the factor 100,
    // and the distance of 10 divides the result: 5000 along Z.
    const Ogre::Vector3 far = AffectorTypes::pushForce(centre, centre + Ogre::Vector3(0, 0, 10.0f), 0.5f, 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ(far.z, 100.0f * 500.0f / 10.0f);
    EXPECT_EQ(AffectorTypes::pushForce(centre, centre + Ogre::Vector3::UNIT_X * 3.0f, 1.0f, 1000.0f, 0.01f),
              Ogre::Vector3::ZERO); // full growth: nothing

    // Each contact drains 4 % of the maximum life down to 60 %, never below.
    AffectorTypes::Drain drain = AffectorTypes::radialRayDrain(100.0f, 100.0f, 0.01f);
    EXPECT_TRUE(drain.drained);
    EXPECT_FLOAT_EQ(drain.life, 96.0f);
    EXPECT_FLOAT_EQ(drain.fraction, 0.04f);
    // A full 4 % would leave 58, so the floor of 60 cuts the loss to 2, and the fraction reports
    // that actual loss, 2 / 100.
    drain = AffectorTypes::radialRayDrain(62.0f, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(drain.life, 60.0f);
    EXPECT_NEAR(drain.fraction, 0.02f, 1e-6f);
    // Exactly at the floor nothing is left to take, so no drain is reported.
    EXPECT_FALSE(AffectorTypes::radialRayDrain(60.0f, 100.0f, 0.01f).drained);
}

TEST(AffectorTypesTest, KindCurves)
{
    EXPECT_FLOAT_EQ(AffectorTypes::triangleAlpha(0.5f), 0.2f);
    EXPECT_FLOAT_EQ(AffectorTypes::triangleAlpha(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(AffectorTypes::triangleAlpha(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(AffectorTypes::shotgunAlpha(0.14f), 0.5f);
    EXPECT_FLOAT_EQ(AffectorTypes::shotgunAlpha(1.0f), 0.0f);
    // Ring i starts to move when f reaches 0.1 i; the sixth ring waits until half.
    EXPECT_FLOAT_EQ(AffectorTypes::shotgunProgress(0.49f, 5), 0.0f);
    // Ring 5 covers its whole course in the remaining half: (0.75 - 0.5) / (1 - 0.5) = 0.5.
    EXPECT_FLOAT_EQ(AffectorTypes::shotgunProgress(0.75f, 5), 0.5f);
    EXPECT_FLOAT_EQ(AffectorTypes::shotgunProgress(1.0f, 0), 1.0f);
}
