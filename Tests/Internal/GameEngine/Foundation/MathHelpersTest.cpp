#include "GameEngine/Foundation/MathHelpers.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"

#include <OgreMath.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{
void expectVectorNear(const Ogre::Vector3& actual, const Ogre::Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The targeting functions draw from the generator singleton; each test owns one with fixed words.
class Targeting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Singleton<RandomGenerator>::create();
        RandomGenerator::getInstance()->setWords(1, 2, 3);
        target.position = Ogre::Vector3(100, 0, 0);
        target.axisDirection = Ogre::Vector3(0, 0, 2);
        target.forwardDirection = Ogre::Vector3(0, 3, 0);
        target.linearVelocity = Ogre::Vector3(5, 0, 0);
        target.aimPoint = Ogre::Vector3(100, 0, 50);
        target.orientation = Ogre::Quaternion(Ogre::Radian(0.5f), Ogre::Vector3::UNIT_Y);
    }
    void TearDown() override { Singleton<RandomGenerator>::destroy(); }

    TargetSnapshot target;
    FollowState follow;
};
}

TEST(MathHelpers, WrapAngleBringsAnglesIntoRange)
{
    const struct
    {
        float in, out;
    } cases[] = {
        {7.0f, 7.0f - 6.2831855f}, {-7.0f, -7.0f + 6.2831855f}, {1.0f, 1.0f}, {-3.0f, -3.0f},
        {3.1415927f, 3.1415927f},  {20.0f, 20.0f - 3 * 6.2831855f}, {0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        float angle = c.in;
        wrapAngle(angle);
        EXPECT_NEAR(angle, c.out, 1e-5f) << c.in;
    }
    // Huge and non-finite angles end (a plain loop would never finish on them).
    for (float huge : {1e10f, -3e12f})
    {
        float angle = huge;
        wrapAngle(angle);
        EXPECT_LE(std::fabs(angle), 3.1415927f) << huge;
    }
    float infinite = std::numeric_limits<float>::infinity();
    wrapAngle(infinite);
    EXPECT_TRUE(std::isinf(infinite));
}

TEST(MathHelpers, RemapClampedTable)
{
    const struct
    {
        float x, inMin, inMax, outMin, outMax, expected;
    } cases[] = {
        {5, 0, 10, 100, 200, 150}, {-1, 0, 10, 100, 200, 100}, {11, 0, 10, 100, 200, 200},
        {2, 0, 10, 1, 0, 0.8f},    {0, 0, 10, 100, 200, 100},  {10, 0, 10, 100, 200, 200},
        // An empty input range answers the end x lies toward instead of dividing by zero.
        {3, 3, 3, 1, 2, 1},        {4, 3, 3, 1, 2, 2},          {2, 3, 3, 1, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Math::remapClamped(c.x, c.inMin, c.inMax, c.outMin, c.outMax), c.expected) << c.x;
}

TEST(MathHelpers, ToStringWritesDecimalText)
{
    EXPECT_EQ(toString(0u), "0");
    EXPECT_EQ(toString(4294967295u), "4294967295");
    EXPECT_EQ(toString(-12), "-12");
    EXPECT_EQ(toString(INT_MIN), "-2147483648");
    EXPECT_EQ(toString(42), "42");
}

TEST_F(Targeting, VelocityAndOrientationByKind)
{
    const Ogre::Quaternion facingAim = Ogre::Vector3::UNIT_Z.getRotationTo(Ogre::Vector3(0, 0, 50));
    for (int kind = -1; kind <= 10; ++kind)
    {
        const bool still = kind == 5 || kind == 6 || kind == 8 || kind == 9;
        expectVectorNear(getTargetVelocity(kind, target), still ? Ogre::Vector3::ZERO : target.linearVelocity);
        const bool aims = kind == 2 || kind == 5 || kind == 8;
        const Ogre::Quaternion q = getTargetOrientation(kind, target);
        EXPECT_TRUE(q.equals(aims ? facingAim : target.orientation, Ogre::Radian(1e-4f))) << kind;
    }
    // Facing the aim point: the rotated Z axis points from the target to it.
    target.aimPoint = Ogre::Vector3(100, 50, 0);
    expectVectorNear(getTargetOrientation(2, target) * Ogre::Vector3::UNIT_Z, Ogre::Vector3::UNIT_Y);
    // Aim point straight behind: the half turn goes about the Y axis.
    target.aimPoint = Ogre::Vector3(100, 0, -10);
    expectVectorNear(getTargetOrientation(5, target) * Ogre::Vector3::UNIT_Z, Ogre::Vector3::NEGATIVE_UNIT_Z);
    expectVectorNear(getTargetOrientation(5, target) * Ogre::Vector3::UNIT_Y, Ogre::Vector3::UNIT_Y);
}

TEST_F(Targeting, TargetPointByKind)
{
    const Ogre::Vector3 own(1, 2, 3);
    const Ogre::Vector3 goal(7, 7, 7);
    const struct
    {
        int kind;
        float distance;
        Ogre::Vector3 expected;
    } cases[] = {
        {0, 10, {100, 0, 0}},
        {1, 10, {100, 0, 0}},
        {2, 10, {100, 0, 10}},     // toward the aim point
        {3, 10, {100, 0, 10}},     // along the axis direction, normalised
        {4, 10, {100, 10, 0}},     // along the forward direction, normalised
        {7, 10, {100, 10, 0}},
        {5, 10, {100, 0, 40}},     // from the aim point toward the target by r
        {5, 1000, {100, 0, 25}},   // r beyond half the distance: the midpoint
        {9, 10, {1, 2, 3}},        // own position, target ignored
        {42, 10, {1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        expectVectorNear(computeTargetPoint(follow, c.kind, own, goal, target, c.distance), c.expected);
    }
    // Aim point on the target: zero vectors stay zero rather than becoming NaN.
    target.aimPoint = target.position;
    expectVectorNear(computeTargetPoint(follow, 2, own, goal, target, 10), target.position);
    expectVectorNear(computeTargetPoint(follow, 5, own, goal, target, 10), target.position);
}

TEST_F(Targeting, GuardKeepsItsPointNearTheAimPointOrDrawsANewOne)
{
    const float r = 10.0f;
    const Ogre::Vector3 nearAim = target.aimPoint + Ogre::Vector3(20, 0, 0);  // 400 <= 8 r^2
    // Kept: near the aim point and the own position still 20 or more away.
    expectVectorNear(computeTargetPoint(follow, 8, nearAim + Ogre::Vector3(0, 20, 0), nearAim, target, r), nearAim);
    // Reached (own position within 20): a fresh point at distance r around the aim point.
    const Ogre::Vector3 fresh = computeTargetPoint(follow, 8, nearAim, nearAim, target, r);
    EXPECT_NEAR(fresh.distance(target.aimPoint), r, 1e-3f);
    // Too far from the aim point (900 > 8 r^2): a fresh point too.
    const Ogre::Vector3 farGoal = target.aimPoint + Ogre::Vector3(30, 0, 0);
    const Ogre::Vector3 redrawn = computeTargetPoint(follow, 8, Ogre::Vector3(-500, 0, 0), farGoal, target, r);
    EXPECT_NEAR(redrawn.distance(target.aimPoint), r, 1e-3f);
}

TEST_F(Targeting, FollowerKeepsOrRedrawsItsOffset)
{
    const float r = 50.0f;
    target.linearVelocity = Ogre::Vector3(0, 0, 10);  // heading +Z
    const Ogre::Vector3 base = target.position + Ogre::Vector3(0, 0, r);

    // First request: far from any goal and behind it: new point ahead of the target with a
    // fresh offset of length 30.
    const Ogre::Vector3 first = computeTargetPoint(follow, 6, Ogre::Vector3(0, 0, -1000), Ogre::Vector3(0, 0, -900), target, r);
    EXPECT_FALSE(follow.redraw);
    EXPECT_NEAR(follow.offset.length(), 30.0f, 1e-3f);
    expectVectorNear(first, base + follow.offset);

    // Near the goal (but not on it), nearer than the target and ahead of its heading: kept.
    const Ogre::Vector3 kept = computeTargetPoint(follow, 6, first + Ogre::Vector3(0, 10, 0), first, target, r);
    expectVectorNear(kept, first);

    // A goal behind the target's heading: a new point, same offset (no redraw).
    const Ogre::Vector3 offset = follow.offset;
    const Ogre::Vector3 behind = target.position + Ogre::Vector3(0, 0, -60);
    const Ogre::Vector3 moved = computeTargetPoint(follow, 6, behind + Ogre::Vector3(0, 10, 0), behind, target, r);
    expectVectorNear(moved, base + offset);
    EXPECT_EQ(follow.offset, offset);
}

TEST_F(Targeting, KeepsGoalPointTable)
{
    const float r = 50.0f;
    target.linearVelocity = Ogre::Vector3::ZERO;  // heading falls back to the axis direction (+Z)
    const Ogre::Vector3 ahead = target.position + Ogre::Vector3(0, 0, 60);
    const Ogre::Vector3 aside = target.position + Ogre::Vector3(60, 0, 0);  // 90 degrees off
    const Ogre::Vector3 far = target.position + Ogre::Vector3(0, 0, 1000);
    const struct
    {
        Ogre::Vector3 own, goal;
        bool kept;
        bool redrawSet;
    } cases[] = {
        {ahead + Ogre::Vector3(0, 10, 0), ahead, true, false},   // nearer to us than to the target, ahead
        {aside + Ogre::Vector3(0, 10, 0), aside, false, false},  // ... but off the heading
        {Ogre::Vector3(0, 0, -1000), ahead, false, false},       // farther from us than from the target
        {ahead + Ogre::Vector3(1, 0, 0), ahead, true, true},     // reached, within r + 30 ahead
        {far + Ogre::Vector3(1, 0, 0), far, false, true},        // reached, but far beyond r + 30
    };
    for (const auto& c : cases)
    {
        follow.redraw = false;
        EXPECT_EQ(keepsGoalPoint(follow, c.goal, c.own, target, r), c.kept) << c.own << " " << c.goal;
        EXPECT_EQ(follow.redraw, c.redrawSet);
    }
}

TEST(MathHelpers, ComputeTurnRateTable)
{
    const Ogre::Vector3 zero = Ogre::Vector3::ZERO;
    const Ogre::Vector3 ahead(0, 0, 100);
    const Ogre::Vector3 right(100, 0, 0);  // a quarter turn about +Y from +Z
    const Ogre::Vector3 up(0, 100, 0);     // a quarter turn about -X from +Z
    const struct
    {
        Ogre::Vector3 target, current;
        float acceleration, maximum;
        bool fullSpeed;
        float logicStep;
        Ogre::Vector3 expected;
    } cases[] = {
        {right, {0.3f, 0, 0}, 0, 1, true, 0.01f, zero},      // no acceleration: zero
        {right, {0.3f, 0, 0}, 1, 0, true, 0.01f, zero},      // no maximum rate: zero
        {ahead, zero, 5, 1, true, 0.01f, zero},              // on target, at rest
        {ahead, {1, 0, 0}, 2, 3, true, 0.1f, {0.8f, 0, 0}},  // on target: slows by step x acceleration
        {ahead, {0.1f, 0, 0}, 2, 3, true, 0.1f, zero},       // ... and stops within one step
        {right, zero, 100, 1, true, 0.01f, {0, 1, 0}},       // full speed toward the target
        {right, zero, 1, 1, false, 0.01f, {0, 0.01f, 0}},    // change limited to step x acceleration
        {up, zero, 100, 1, true, 0.01f, {-1, 0, 0}},
        {right, {0, 5, 0}, 100, 1, false, 0.005f, {0, 1, 0}},  // 4.5 after the change: capped at the maximum
        // Near the target the wanted speed is sqrt(1.6 x acceleration x error).
        {Ogre::Vector3(std::sin(0.1f), 0, std::cos(0.1f)), zero, 10, 5, false, 1.0f, {0, std::sqrt(1.6f * 10 * 0.1f), 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        const Ogre::Vector3 rate = computeTurnRate(zero, c.target, Ogre::Vector3::UNIT_Z, c.current, c.acceleration,
                                                   c.maximum, c.fullSpeed, c.logicStep);
        expectVectorNear(rate, c.expected, 1e-3f);
    }
}

TEST(MathHelpers, TurnRateAlreadyMatchingIsKept)
{
    const Ogre::Vector3 target(100, 0, 0);
    const Ogre::Vector3 reached =
        computeTurnRate(Ogre::Vector3::ZERO, target, Ogre::Vector3::UNIT_Z, Ogre::Vector3::ZERO, 1000, 2, true, 1.0f);
    EXPECT_NEAR(reached.y, 2.0f, 1e-4f);
    // The wanted rate is reached: the next call keeps it instead of dropping to zero.
    const Ogre::Vector3 again =
        computeTurnRate(Ogre::Vector3::ZERO, target, Ogre::Vector3::UNIT_Z, reached, 1000, 2, true, 1.0f);
    expectVectorNear(again, reached, 1e-5f);
}

TEST(MathHelpers, TurnRateTakesTheLogicStepFromTheClock)
{
    const Ogre::Vector3 target(100, 0, 0);
    // No clock: no logic step, so no change.
    EXPECT_EQ(computeTurnRate(Ogre::Vector3::ZERO, target, Ogre::Vector3::UNIT_Z, Ogre::Vector3::ZERO, 1, 1, true),
              Ogre::Vector3::ZERO);
    Singleton<GameClock>::create();
    Singleton<GameClock>::instance->logicStepSeconds = 0.03f;
    const Ogre::Vector3 rate =
        computeTurnRate(Ogre::Vector3::ZERO, target, Ogre::Vector3::UNIT_Z, Ogre::Vector3::ZERO, 1, 1, true);
    Singleton<GameClock>::destroy();
    expectVectorNear(rate, Ogre::Vector3(0, 0.03f, 0));
}
