#pragma once
// Small numeric helpers and the targeting functions with which unit formations and AI weapon
// modules place, turn and move themselves relative to a target.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

// Brings an angle in radians into [-pi, pi].
void wrapAngle(float& angle);

namespace Math
{
// Clamps x to [inMin, inMax] and maps it linearly onto [outMin, outMax].
float remapClamped(float x, float inMin, float inMax, float outMin, float outMax);
}

// Decimal text of a value.
std::string toString(unsigned int value);
std::string toString(int value);

// What the targeting functions read of a target (a world element, usually a unit). World
// elements implement it; TargetSnapshot holds fixed values.
class TargetElement
{
public:
    virtual ~TargetElement() = default;
    virtual Ogre::Vector3 getPosition() const = 0;
    virtual Ogre::Quaternion getOrientation() const = 0;
    // World direction of the element's local Z axis.
    virtual Ogre::Vector3 getAxisDirection() const = 0;
    // By default the axis direction; some units answer a direction of their own.
    virtual Ogre::Vector3 getForwardDirection() const { return getAxisDirection(); }
    virtual Ogre::Vector3 getLinearVelocity() const = 0;
    virtual Ogre::Vector3 getAimPoint() const = 0;
};

// A target given by values, for callers that have no element at hand.
struct TargetSnapshot : TargetElement
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 axisDirection = Ogre::Vector3::UNIT_Z;
    Ogre::Vector3 forwardDirection = Ogre::Vector3::UNIT_Z;
    Ogre::Vector3 linearVelocity = Ogre::Vector3::ZERO;
    Ogre::Vector3 aimPoint = Ogre::Vector3::ZERO;

    Ogre::Vector3 getPosition() const override { return position; }
    Ogre::Quaternion getOrientation() const override { return orientation; }
    Ogre::Vector3 getAxisDirection() const override { return axisDirection; }
    Ogre::Vector3 getForwardDirection() const override { return forwardDirection; }
    Ogre::Vector3 getLinearVelocity() const override { return linearVelocity; }
    Ogre::Vector3 getAimPoint() const override { return aimPoint; }
};

// Kept by an object that follows a target (kind 6): whether to draw a new offset, and the offset.
struct FollowState
{
    bool redraw = true;
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;
};

// Goal velocity, orientation and point of an object of the given target kind. The random
// parts draw from the RandomGenerator singleton.
Ogre::Vector3 getTargetVelocity(int kind, const TargetElement& target);
Ogre::Quaternion getTargetOrientation(int kind, const TargetElement& target);
Ogre::Vector3 computeTargetPoint(FollowState& follow, int kind, const Ogre::Vector3& ownPosition,
                                 const Ogre::Vector3& currentGoal, const TargetElement& target, float distance);
// Whether a follower (kind 6) keeps its current goal point.
bool keepsGoalPoint(FollowState& follow, const Ogre::Vector3& currentGoal, const Ogre::Vector3& ownPosition,
                    const TargetElement& target, float distance);

// The new turn rate (radians per second about X, Y and Z) toward the target point. The change
// per call is bounded by the logic step times the angular acceleration; the first form takes
// the logic step from the clock (0 when there is no clock).
Ogre::Vector3 computeTurnRate(const Ogre::Vector3& ownPosition, const Ogre::Vector3& targetPoint,
                              const Ogre::Vector3& forward, const Ogre::Vector3& currentTurnRate,
                              float angularAcceleration, float maximumTurnRate, bool fullSpeed);
Ogre::Vector3 computeTurnRate(const Ogre::Vector3& ownPosition, const Ogre::Vector3& targetPoint,
                              const Ogre::Vector3& forward, const Ogre::Vector3& currentTurnRate,
                              float angularAcceleration, float maximumTurnRate, bool fullSpeed,
                              float logicStepSeconds);
