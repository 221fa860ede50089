// The debris families and the curves of each piece class at t = 0, at its peak and at t = 1.

#include "Game/World/Fields/DebrisFamilies.h"

#include <gtest/gtest.h>

TEST(DebrisFamiliesTest, FamiliesAndMaskBursts)
{
    const int models[] = {20, 10, 3, 30, 120, 1, 1, 6};
    const int preload[] = {3, 4, 6, 1, 1, 6, 4, 9};
    for (int family = 0; family < DebrisFamilies::count; ++family)
    {
        ASSERT_NE(DebrisFamilies::find(family), nullptr);
        EXPECT_EQ(DebrisFamilies::find(family)->modelCount, models[family]);
        EXPECT_EQ(DebrisFamilies::find(family)->preloadCount, preload[family]);
    }
    EXPECT_EQ(DebrisFamilies::find(8), nullptr);
    EXPECT_EQ(DebrisFamilies::find(-1), nullptr);
    EXPECT_EQ(DebrisFamilies::find(5)->kind, DebrisClass::Flash);

    const auto bursts = DebrisFamilies::maskRequests(0x1F00000u | 0x2000000u | 0x4u, 1.0f, 2.0f);
    ASSERT_EQ(bursts.size(), 5u);
    const int families[] = {0, 1, 2, 4, 7};
    for (size_t i = 0; i < bursts.size(); ++i)
        EXPECT_EQ(bursts[i].family, families[i]);
    EXPECT_FLOAT_EQ(bursts[3].spread, 20.0f); // 0x800000, m 1, z 2
    EXPECT_FLOAT_EQ(bursts[3].duration, 1.5f);
    EXPECT_FLOAT_EQ(bursts[0].spread, 360.0f);
    EXPECT_FLOAT_EQ(bursts[2].scale, 0.02f);
    EXPECT_FALSE(bursts[2].elementColour);
    EXPECT_FALSE(bursts[4].elementColour);
    EXPECT_TRUE(bursts[1].elementColour);
}

TEST(DebrisFamiliesTest, CurvesAtStartPeakAndEnd)
{
    using namespace DebrisFamilies;
    // Scatter: out to spread x time scale at t = 1, alpha peaks at 0.55.
    EXPECT_FLOAT_EQ(travel(20.0f, 1.0f, 1.0f), 20.0f);
    EXPECT_FLOAT_EQ(travel(20.0f, 0.5f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(scatterAlpha(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(scatterAlpha(0.55f), 1.0f);
    EXPECT_FLOAT_EQ(scatterAlpha(1.0f), 0.0f);
    // Shell: the inner model reaches scale + spread; the third scale + 0.6 spread and fades from 0.15 / 1.48.
    EXPECT_FLOAT_EQ(shellScale(1.0f, 10.0f, 0.0f, 0), 1.0f);
    EXPECT_FLOAT_EQ(shellScale(1.0f, 10.0f, 1.0f, 0), 11.0f);
    EXPECT_FLOAT_EQ(shellScale(1.0f, 10.0f, 1.0f, 2), 7.0f);
    EXPECT_FLOAT_EQ(shellWeight(6), 0.0f);
    EXPECT_FLOAT_EQ(shellAlpha(0.15f, 0), 1.0f);
    EXPECT_NEAR(shellAlpha(0.15f / 1.48f, 2), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(shellAlpha(1.0f, 0), 0.0f);
    EXPECT_FLOAT_EQ(shellAlpha(1.0f, 2), 0.0f);
    // Puff: model 0 starts at 0.5; model i is gone from 1 / (1 + 0.3 i).
    EXPECT_FLOAT_EQ(puffAlpha(0.0f, 0), 0.5f);
    EXPECT_FLOAT_EQ(puffAlpha(1.0f / 1.9f, 3), 0.0f);
    EXPECT_FLOAT_EQ(puffAlpha(1.0f, 0), 0.0f);
    EXPECT_FLOAT_EQ(puffScale(2.0f, 1.0f), 2.2f);
    // Flash: peak at 0.15, from its scale to the spread.
    EXPECT_FLOAT_EQ(flashAlpha(0.15f), 1.0f);
    EXPECT_FLOAT_EQ(flashAlpha(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(flashScale(1.0f, 100.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(flashScale(1.0f, 100.0f, 1.0f), 100.0f);
}
