// The movements of movable links without bodies: easing curves and their inverses, swings between
// limits, the rest pose at a limit, free rotation, counted swings, scale along one axis, equal
// limits, and degrees in the file.

#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/LinkMotion.h"
#include "GameEngine/Physics/LinkMovement.h"

#include <OgreMath.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float step = 0.01f;
const float halfPi = Ogre::Math::HALF_PI;

// The second hull as the link sees it: it reads the pose, the motion changes it, it keeps the result.
struct MovedHull
{
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;

    void run(LinkMotion& motion, float seconds)
    {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / step)); ++i)
        {
            LinkMotionPose pose;
            pose.worldOrientation = orientation;
            pose.worldPosition = position;
            pose.scaleRatio = scale;
            pose.localScale = scale;
            motion.apply(pose, step);
            if (pose.turned)
                orientation = pose.orientation;
            if (pose.moved)
                position = pose.position;
            if (pose.scaled)
                scale = pose.localScale;
        }
    }
    // The turn about z from the rest pose, in degrees (-180..180).
    float rollDegrees() const
    {
        return 2.0f * std::atan2(orientation.z, orientation.w) * Ogre::Math::fRad2Deg;
    }
};

float wrapDegrees(float degrees)
{
    return std::remainder(degrees, 360.0f);
}
}

TEST(LinkMovement, EasingAndItsInverse)
{
    struct Case
    {
        int function;
        float b;
        float eased;
    };
    const Case cases[] = {
        {0, 0.3f, 0.3f},          {-1, -0.6f, -0.6f},        {7, 0.5f, 0.5f},
        {1, 0.5f, 0.70710678f},   {1, -1.0f, -1.0f},         {1, 0.0f, 0.0f},
        {2, 0.5f, 0.53588673f},   {2, -0.5f, -0.53588673f},  {3, 0.5f, 0.59460356f},
        {4, 0.25f, 0.5f},         {4, -0.25f, -0.5f},        {5, 0.5f, 0.75785828f},
        {5, 1.0f, 1.0f},          {4, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("function " + std::to_string(c.function) + " at " + std::to_string(c.b));
        EXPECT_NEAR(LinkMovement::ease(c.function, c.b), c.eased, 1e-5f);
        EXPECT_NEAR(LinkMovement::inverseEase(c.function, c.eased), c.b, 1e-5f);
    }
    // Power 0.5 moves fastest around the centre and slows towards the limits.
    EXPECT_GT(LinkMovement::ease(4, 0.1f) - LinkMovement::ease(4, 0.0f),
              LinkMovement::ease(4, 1.0f) - LinkMovement::ease(4, 0.9f));
}

// +-90 degrees at 45 degrees per second: from the rest pose up to +90 in 2 s, then 4 s from one
// end to the other.
TEST(LinkMovement, SwingsBetweenItsLimitsAboutTheRestPose)
{
    LinkMotion motion;
    LinkMovement* movement = motion.addMovementWith(0, 0, 0, 90.0f, -90.0f, 45.0f, 0.0f, Ogre::Vector3(0, 0, 2));
    EXPECT_FLOAT_EQ(movement->getHalfPeriod(), 2.0f);
    EXPECT_NEAR(movement->getHalfRange(), halfPi, 1e-6f);
    EXPECT_EQ(movement->getAxis(), Ogre::Vector3::UNIT_Z);
    EXPECT_FLOAT_EQ(movement->getValue(), 0.0f);

    MovedHull hull;
    hull.run(motion, 1.0f);
    EXPECT_NEAR(hull.rollDegrees(), 45.0f, 0.6f);
    hull.run(motion, 1.0f);
    EXPECT_NEAR(hull.rollDegrees(), 90.0f, 0.6f);
    // The step that reaches a limit stops on it, so every turn adds one step.
    hull.run(motion, 4.01f);
    EXPECT_NEAR(hull.rollDegrees(), -90.0f, 0.6f);
    hull.run(motion, 4.01f);
    EXPECT_NEAR(hull.rollDegrees(), 90.0f, 0.6f);
    EXPECT_NEAR(motion.getRotationOffset().Dot(hull.orientation), 1.0f, 1e-4f);
}

// Limits 10 and 0: the rest pose lies at the lower limit, so the part slides out to +10 and back.
TEST(LinkMovement, RestPoseAtTheLowerLimitMovesOutAndBack)
{
    LinkMotion motion;
    LinkMovement* movement = motion.addMovementWith(1, 0, 0, 10.0f, 0.0f, 5.0f, 0.0f, Ogre::Vector3(3, 0, 0));
    EXPECT_FLOAT_EQ(movement->getNormalised(), -1.0f);
    EXPECT_FLOAT_EQ(movement->getValue(), -5.0f);
    MovedHull hull;
    hull.run(motion, 1.0f);
    EXPECT_NEAR(hull.position.x, 5.0f, 0.06f);
    hull.run(motion, 1.0f);
    EXPECT_NEAR(hull.position.x, 10.0f, 0.06f);
    hull.run(motion, 2.0f);
    EXPECT_NEAR(hull.position.x, 0.0f, 0.06f);
    EXPECT_FLOAT_EQ(hull.position.y, 0.0f);
}

// "MovementDistancePositive" below 0: one turn per second at 360 degrees per second, the same way
// whatever the sign of the speed.
TEST(LinkMovement, FreeRotationTurnsOneWayForever)
{
    for (float speed : {360.0f, -360.0f})
    {
        SCOPED_TRACE(speed);
        LinkMotion motion;
        LinkMovement* movement = motion.addMovementWith(0, 0, 0, -1.0f, 0.0f, speed, 0.0f, Ogre::Vector3::UNIT_Z);
        EXPECT_TRUE(movement->isFreeRunning());
        EXPECT_NEAR(movement->getHalfPeriod(), 1.0f, 1e-5f);
        MovedHull hull;
        hull.run(motion, 0.25f);
        EXPECT_NEAR(wrapDegrees(hull.rollDegrees()), 90.0f, 0.5f);
        hull.run(motion, 0.5f);
        EXPECT_NEAR(wrapDegrees(hull.rollDegrees()), -90.0f, 0.5f);
        hull.run(motion, 0.25f);
        EXPECT_NEAR(wrapDegrees(hull.rollDegrees()), 0.0f, 0.5f);
        hull.run(motion, 10.25f);
        EXPECT_NEAR(wrapDegrees(hull.rollDegrees()), 90.0f, 1.0f);
    }
}

// A counted movement waits after reset until it gets iterations; two iterations make two swings
// (to +90, then to -90) and it stops at a limit.
TEST(LinkMovement, CountedMovementSwingsAsOftenAsItIsGiven)
{
    LinkMotion motion;
    LinkMovement* movement = motion.addMovementWith(0, 0, 1, 90.0f, -90.0f, 45.0f, 0.0f, Ogre::Vector3::UNIT_Z);
    MovedHull hull;
    hull.run(motion, 1.0f);
    EXPECT_FALSE(movement->isActive());
    EXPECT_FALSE(motion.anyIterationsLeft());
    EXPECT_FLOAT_EQ(hull.rollDegrees(), 0.0f);

    motion.setIterations(0, 2);
    motion.setIterations(5, 9); // names no movement
    EXPECT_TRUE(motion.hasPositiveIterations(0));
    EXPECT_FALSE(motion.hasIterationsLeft(1));
    hull.run(motion, 2.02f);
    EXPECT_NEAR(hull.rollDegrees(), 90.0f, 1.0f);
    EXPECT_EQ(movement->getIterations(), 1);
    hull.run(motion, 4.0f);
    EXPECT_EQ(movement->getIterations(), 0);
    EXPECT_FALSE(motion.anyIterationsLeft());
    const float stopped = hull.rollDegrees();
    EXPECT_NEAR(stopped, -90.0f, 1.0f);
    hull.run(motion, 3.0f);
    EXPECT_FLOAT_EQ(hull.rollDegrees(), stopped);

    motion.setAllIterations(-1);
    EXPECT_TRUE(motion.anyIterationsLeft());
    EXPECT_FALSE(motion.anyPositiveIterations());
    motion.reset();
    EXPECT_FALSE(motion.anyIterationsLeft());
}

// A scale movement with axis (0, 1, 0) changes only the y scale (the axis is a weight, not
// normalised).
TEST(LinkMovement, ScaleAlongOneAxis)
{
    LinkMotion motion;
    LinkMovement* movement = motion.addMovementWith(2, 0, 0, 1.0f, 0.0f, 1.0f, 0.0f, Ogre::Vector3(0, 1, 0));
    EXPECT_EQ(movement->getAxis(), Ogre::Vector3(0, 1, 0));
    MovedHull hull;
    hull.run(motion, 1.0f);
    EXPECT_NEAR(hull.scale.y, 2.0f, 0.02f);
    EXPECT_FLOAT_EQ(hull.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(hull.scale.z, 1.0f);
    EXPECT_NEAR(motion.getScaleOffset().y, 1.0f, 0.02f);
    hull.run(motion, 1.0f);
    EXPECT_NEAR(hull.scale.y, 1.0f, 0.02f);
}

// Equal limits leave no range: value and eased position stay 0 and the hull does not move, where
// the plain formula would divide by zero.
TEST(LinkMovement, EqualLimitsLeaveTheMovementInert)
{
    for (int type : {0, 1, 2})
    {
        SCOPED_TRACE(type);
        LinkMotion motion;
        LinkMovement* movement = motion.addMovementWith(type, 1, 0, 30.0f, 30.0f, 10.0f, 0.5f, Ogre::Vector3::UNIT_X);
        EXPECT_FLOAT_EQ(movement->getValue(), 0.0f);
        EXPECT_TRUE(std::isfinite(movement->getPhase()));
        MovedHull hull;
        hull.run(motion, 1.0f);
        EXPECT_FLOAT_EQ(movement->getValue(), 0.0f);
        EXPECT_FLOAT_EQ(hull.rollDegrees(), 0.0f);
        EXPECT_EQ(hull.position, Ogre::Vector3::ZERO);
        EXPECT_EQ(hull.scale, Ogre::Vector3::UNIT_SCALE);
    }
}

// Rotations are degrees in the file and radians in memory; the writer turns them back into degrees,
// and movements read in file order from the link element.
TEST(LinkMovement, FileUsesDegreesAndReadsBack)
{
    XmlDocument document;
    document.parse("<Link><LinkData/>"
                   "<LinkMovableData LinkMovementType=\"0\" LinkMovementFunctionType=\"1\" LinkMovementControlState=\"1\""
                   " MovementDistancePositive=\"90\" MovementDistanceNegative=\"-45\" MovementSpeed=\"30\""
                   " InitialOffsetPercentage=\"0.5\" MovementAxisX=\"0\" MovementAxisY=\"2\" MovementAxisZ=\"0\"/>"
                   "<LinkMovableData LinkMovementType=\"1\" MovementDistancePositive=\"4\"/></Link>");
    XmlElement* link = document.firstChildElement("Link");
    ASSERT_NE(link, nullptr);
    LinkMotion motion;
    motion.load(link);
    ASSERT_EQ(motion.getMovements().size(), 2u);
    const LinkMovement* rotation = motion.getMovements()[0];
    EXPECT_NEAR(rotation->getDistancePositive(), 1.5707963f, 1e-6f);
    EXPECT_NEAR(rotation->getSpeed(), 30.0f * 0.017453292f, 1e-6f);
    EXPECT_EQ(rotation->getAxis(), Ogre::Vector3::UNIT_Y);
    EXPECT_EQ(motion.getMovements()[1]->getFunction(), -1);
    EXPECT_EQ(motion.getMovements()[1]->getAxis(), Ogre::Vector3::UNIT_Z);

    XmlElement written("Link");
    motion.save(&written);
    LinkMotion copy;
    copy.load(&written);
    ASSERT_EQ(copy.getMovements().size(), 2u);
    float degrees = 0.0f;
    written.firstChildElement("LinkMovableData")->queryFloatAttribute("MovementDistancePositive", &degrees);
    EXPECT_NEAR(degrees, 90.0f, 1e-3f);
    for (size_t i = 0; i < 2; ++i)
    {
        const LinkMovement* a = motion.getMovements()[i];
        const LinkMovement* b = copy.getMovements()[i];
        EXPECT_EQ(a->getType(), b->getType());
        EXPECT_EQ(a->getFunction(), b->getFunction());
        EXPECT_EQ(a->getControlState(), b->getControlState());
        EXPECT_NEAR(a->getDistancePositive(), b->getDistancePositive(), 1e-5f);
        EXPECT_NEAR(a->getDistanceNegative(), b->getDistanceNegative(), 1e-5f);
        EXPECT_NEAR(a->getSpeed(), b->getSpeed(), 1e-5f);
        EXPECT_NEAR(a->getPhase(), b->getPhase(), 1e-5f);
        EXPECT_EQ(a->getAxis(), b->getAxis());
    }
}
