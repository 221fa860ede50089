// The light columns of the level mode: the path of 17 columns from a seeded generator, the
// activation guard, pick-ups and expiries moving the trail on, boss calls, recycling, and
// activations while no columns stand yet.

#include "Game/Rules/LightColumns.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class LightColumnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        random->setWords(0x12345678u, 0x9abcdef0u, 0x0badf00du);
        clock->gameMs = 100000;
        clock->renderStep = true;
        columns = std::make_unique<LightColumns>();
    }

    // A running trail: the first activation restarts, the next update builds.
    void startTrail()
    {
        columns->setActive(false);
        ASSERT_EQ(columns->state, 1);
        columns->update();
        ASSERT_EQ(columns->state, 2);
    }

    // An activation after the guard time.
    void activateLater(bool pickUp)
    {
        clock->gameMs += 2000;
        columns->setActive(pickUp);
    }

    HeldSingleton<GameClock> clock;
    HeldSingleton<RandomGenerator> random;
    std::unique_ptr<LightColumns> columns;
};

float angleBetween(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return std::acos(std::clamp(a.normalisedCopy().dotProduct(b.normalisedCopy()), -1.0f, 1.0f));
}
} // namespace

TEST_F(LightColumnsTest, SeventeenColumnsBendTenDegreesPerLegFromTheSeed)
{
    const Ogre::Vector3 start(10.0f, 20.0f, 30.0f);
    const Ogre::Vector3 forward(0.0f, 0.0f, 1.0f);
    std::vector<Ogre::Vector3> points[2];
    std::vector<Ogre::Quaternion> orientations[2];
    Ogre::Quaternion bend;
    for (int run = 0; run < 2; ++run)
    {
        RandomGenerator seeded(7u, 11u, 13u);
        bend = LightColumns::makeBend(seeded.randomVector(1.0f));
        LightColumns::layPath(start, forward, bend, points[run], orientations[run]);
    }
    // A turn of 10 degrees about a unit axis.
    Ogre::Radian turn;
    Ogre::Vector3 axis;
    bend.ToAngleAxis(turn, axis);
    EXPECT_NEAR(turn.valueRadians(), 2.0f * LightColumns::bendHalfAngle, 1e-4f);
    EXPECT_NEAR(axis.length(), 1.0f, 1e-4f);
    ASSERT_EQ(points[0].size(), 17u);
    ASSERT_EQ(orientations[0].size(), 17u);
    EXPECT_EQ(points[0], points[1]); // the same seed lays the same path
    EXPECT_TRUE(points[0][0].positionEquals(start + forward * 1500.0f, 1e-3f));
    EXPECT_TRUE(orientations[0][0].equals(Ogre::Quaternion::IDENTITY, Ogre::Radian(1e-5f)));
    Ogre::Vector3 before = start;
    for (size_t i = 1; i < 17; ++i)
    {
        const Ogre::Vector3 leg = points[0][i] - points[0][i - 1];
        EXPECT_NEAR(leg.length(), 1500.0f, 0.05f) << i;
        // Each leg is the one before turned by the bend.
        const Ogre::Vector3 turned = bend * ((points[0][i - 1] - before).normalisedCopy() * 1500.0f);
        EXPECT_TRUE(leg.positionEquals(turned, 0.05f)) << i;
        EXPECT_LE(angleBetween(points[0][i - 1] - before, leg), 2.0f * LightColumns::bendHalfAngle + 1e-3f) << i;
        EXPECT_TRUE(orientations[0][i].equals(bend * orientations[0][i - 1], Ogre::Radian(1e-4f))) << i;
        before = points[0][i - 1];
    }
    // A zero axis bends nothing: a straight line.
    LightColumns::layPath(start, forward, LightColumns::makeBend(Ogre::Vector3::ZERO), points[0], orientations[0]);
    EXPECT_TRUE(points[0][16].positionEquals(start + forward * 1500.0f * 17.0f, 0.1f));
}

TEST_F(LightColumnsTest, ColumnsFadeBetweenTheTwoDistances)
{
    const struct
    {
        float distance;
        float alpha;
    } cases[] = {{0.0f, 1.0f}, {12000.0f, 1.0f}, {std::sqrt(2.25e8f), 0.5f}, {17400.0f, 0.0f}, {1e6f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(LightColumns::fadeAlpha(c.distance * c.distance), c.alpha, 1e-3f) << c.distance;
}

TEST_F(LightColumnsTest, TheFirstActivationRestartsAndTheUpdateBuildsAhead)
{
    columns->setActive(true);
    EXPECT_EQ(columns->state, 1);
    // No columns stand until the build: further activations are ignored.
    columns->setActive(true);
    columns->setActive(false);
    EXPECT_EQ(columns->state, 1);
    EXPECT_EQ(columns->pickUpsLeft, 5);
    EXPECT_EQ(columns->advancedCount, 0u);
    columns->update();
    EXPECT_EQ(columns->state, 2);
    ASSERT_EQ(columns->columnPoints.size(), 17u);
    ASSERT_EQ(columns->columnTotems.size(), 17u);
    // Without a player ship the trail starts 1500 units along +z of the origin.
    EXPECT_TRUE(columns->columnPoints[0].positionEquals(Ogre::Vector3(0.0f, 0.0f, 1500.0f), 1e-3f));
    EXPECT_TRUE(columns->currentColumnPoint.positionEquals(columns->columnPoints[0], 1e-3f));
    EXPECT_EQ(columns->currentIndex, 0);
}

TEST_F(LightColumnsTest, PickUpsMoveOnCallTheBossAndRecycleTheLastColumn)
{
    startTrail();
    // Before the first move every activation counts; after it, 2 s must pass.
    columns->setActive(true);
    EXPECT_EQ(columns->advancedCount, 1u);
    EXPECT_EQ(columns->currentIndex, 1);
    columns->setActive(true);
    clock->gameMs += 1999;
    columns->setActive(true);
    EXPECT_EQ(columns->advancedCount, 1u);
    // An expiry moves on without counting towards the boss.
    activateLater(false);
    EXPECT_EQ(columns->advancedCount, 2u);
    EXPECT_EQ(columns->pickUpsLeft, 4);
    activateLater(true);
    activateLater(true);
    EXPECT_EQ(columns->pickUpsLeft, 2);
    activateLater(true);
    // One pick-up left: the big column rises over the current column.
    EXPECT_EQ(columns->pickUpsLeft, 1);
    EXPECT_EQ(columns->columnPhase, 1);
    EXPECT_EQ(columns->advancedCount, 5u);
    // From the fifth move on the index stays at 4 and the first column went beyond the last.
    EXPECT_EQ(columns->currentIndex, 4);
    const std::vector<Ogre::Vector3>& points = columns->columnPoints;
    EXPECT_NEAR((points[16] - points[15]).length(), 1500.0f, 0.05f);
    EXPECT_LE(angleBetween(points[15] - points[14], points[16] - points[15]), 2.0f * LightColumns::bendHalfAngle + 1e-3f);
    // The fifth pick-up calls the boss: the trail stays, the next boss needs six.
    const Ogre::Vector3 before = points[4];
    activateLater(true);
    EXPECT_EQ(columns->bossCalls, 1u);
    EXPECT_EQ(columns->bossInterval, 6);
    EXPECT_EQ(columns->pickUpsLeft, 6);
    EXPECT_EQ(columns->columnPhase, 3);
    EXPECT_EQ(columns->advancedCount, 5u);
    EXPECT_TRUE(columns->columnPoints[4].positionEquals(before, 1e-3f));
    EXPECT_TRUE(columns->getBossSpawnPoint().positionEquals((points[4] + points[5]) * 0.5f, 1e-3f));
    // The sinking column is hidden again after a second.
    clock->gameMs += 1000;
    columns->update();
    EXPECT_EQ(columns->columnPhase, 0);
    activateLater(false);
    EXPECT_EQ(columns->advancedCount, 6u);
    // A reset goes back to idle with the first interval.
    columns->reset();
    EXPECT_EQ(columns->state, 0);
    EXPECT_TRUE(columns->columnPoints.empty());
    EXPECT_EQ(columns->bossInterval, 5);
    EXPECT_EQ(columns->bend, Ogre::Quaternion::IDENTITY);
}

TEST_F(LightColumnsTest, WithoutColumnsTheGuidanceAimsAtThePlayer)
{
    columns->currentColumnPoint = Ogre::Vector3(5.0f, 5.0f, 5.0f);
    columns->update();
    EXPECT_EQ(columns->currentColumnPoint, Ogre::Vector3::ZERO);
    columns->shiftPositions(Ogre::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(columns->currentColumnPoint, Ogre::Vector3(1.0f, 0.0f, 0.0f));
}
