/*
 * Works out where a follower should go, which way it should face and how fast it should turn, from
 * the values a target reports and an integer kind that picks the rule. The functions keep no state
 * of their own: callers pass in the current goal and turn rate, and kind 6 stores its offset in
 * the caller's FollowState. Kinds 6 and 8 may draw from the shared random generator, which moves
 * the sequence on for its other users.
 */
#include "GameEngine/Foundation/MathHelpers.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

Ogre::Vector3 normalised(const Ogre::Vector3& v)
{
    return v.normalisedCopy();  // leaves a zero vector unchanged
}

// A target at rest has no direction of travel, so below a speed of about 1e-5 its axis stands in.
// The result is not normalised.
Ogre::Vector3 headingOf(const TargetElement& target)
{
    const Ogre::Vector3 velocity = target.getLinearVelocity();
    return velocity.squaredLength() > 1e-10f ? velocity : target.getAxisDirection();
}
}

void wrapAngle(float& angle)
{
    // Subtracting from infinity leaves infinity, so the loops below would not end; non-finite
    // angles go back unchanged.
    if (!std::isfinite(angle))
        return;
    // Far outside the range a single subtraction no longer changes the float and the loops
    // below would never end; reduce such angles in one go first.
    if (std::fabs(angle) > 1000.0f)
        angle = std::remainder(angle, twoPi);
    while (angle > pi)
        angle -= twoPi;
    while (angle < -pi)
        angle += twoPi;
}

namespace Math
{
float remapClamped(float x, float inMin, float inMax, float outMin, float outMax)
{
    // An empty input range would divide zero by zero: answer the end x lies toward.
    if (inMax == inMin)
        return x > inMax ? outMax : outMin;
    // Expects inMin below inMax, while the output range may fall: 2.5 on [0, 10] mapped to [100,
    // 0] gives 75.
    const float t = x < inMin ? inMin : (x > inMax ? inMax : x);
    return (t - inMin) / (inMax - inMin) * (outMax - outMin) + outMin;
}
}

std::string toString(unsigned int value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string toString(int value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

Ogre::Vector3 getTargetVelocity(int kind, const TargetElement& target)
{
    switch (kind)
    {
    case 5:
    case 6:
    case 8:
    case 9:
        return Ogre::Vector3::ZERO;
    default:
        return target.getLinearVelocity();
    }
}

Ogre::Quaternion getTargetOrientation(int kind, const TargetElement& target)
{
    // These kinds face the aim point instead of copying the target's orientation. UNIT_Y is the
    // axis for the half turn when the aim point lies straight along -Z, where no unique axis
    // exists.
    if (kind == 2 || kind == 5 || kind == 8)
        return Ogre::Vector3::UNIT_Z.getRotationTo(target.getAimPoint() - target.getPosition(), Ogre::Vector3::UNIT_Y);
    return target.getOrientation();
}

bool keepsGoalPoint(FollowState& follow, const Ogre::Vector3& currentGoal, const Ogre::Vector3& ownPosition,
                    const TargetElement& target, float distance)
{
    const Ogre::Vector3 position = target.getPosition();
    const float dOwn = ownPosition.squaredDistance(currentGoal);
    const float dTarget = position.squaredDistance(currentGoal);
    const auto headingTest = [&] {
        // The goal must lie within this angle of the target's heading: 60 degrees, or more once
        // distance is below about 17.3. At distance 10, atan(3) allows about 71.6 degrees.
        const float limit = std::max(std::atan(30.0f / distance), 1.0471976f);
        return headingOf(target).angleBetween(currentGoal - position).valueRadians() < limit;
    };

    if (dOwn < 25.0f)
    {
        // The follower is within 5 units of its goal. The flag is set even if the goal is kept
        // below, so the next computed goal gets a fresh offset.
        follow.redraw = true;
        // The factor lies between 0.3 and 3.3 and gathers around 1.8, so the range at which the
        // goal is kept without a heading test varies from call to call.
        const float w = (RandomGenerator::shared().centredValue(0.0f, 3.0f) + 0.3f) * distance;
        if (dTarget <= w * w)
            return true;
        return headingTest() && dTarget <= (distance + 30.0f) * (distance + 30.0f);
    }
    // Still under way: the goal is worth keeping only while the follower is no farther from it
    // than the target is and the target still heads toward it.
    if (dOwn <= dTarget)
        return headingTest();
    return false;
}

Ogre::Vector3 computeTargetPoint(FollowState& follow, int kind, const Ogre::Vector3& ownPosition,
                                 const Ogre::Vector3& currentGoal, const TargetElement& target, float distance)
{
    switch (kind)
    {
    case 0:
    case 1:
        return target.getPosition();
    case 2:
    {
        const Ogre::Vector3 position = target.getPosition();
        return position + normalised(target.getAimPoint() - position) * distance;
    }
    case 3:
        return target.getPosition() + normalised(target.getAxisDirection()) * distance;
    case 4:
    case 7:
        return target.getPosition() + normalised(target.getForwardDirection()) * distance;
    case 5:
    {
        // Goes from the aim point back toward the target, at most half way: with a gap of 120 and
        // a distance of 100 the goal is 60 from the aim point.
        const Ogre::Vector3 aimPoint = target.getAimPoint();
        const Ogre::Vector3 d = target.getPosition() - aimPoint;
        return aimPoint + normalised(d) * std::min(distance, d.length() * 0.5f);
    }
    case 6:
    {
        // Must run before the redraw test below, because it may set follow.redraw.
        if (keepsGoalPoint(follow, currentGoal, ownPosition, target, distance))
            return currentGoal;
        const Ogre::Vector3 base = target.getPosition() + normalised(headingOf(target)) * distance;
        // The offset, 30 units long, is reused until the follower has arrived, so goals recomputed
        // on the way do not jump about.
        if (follow.redraw)
        {
            follow.redraw = false;
            follow.offset = 30.0f * randomAxisBiasedDirection();
        }
        return base + follow.offset;
    }
    case 8:
    {
        const Ogre::Vector3 aimPoint = target.getAimPoint();
        // Keeps the goal while it is within about 2.83 times distance of the aim point and the
        // follower is still at least 20 units from it; otherwise a new point around the aim point
        // is drawn.
        if (aimPoint.squaredDistance(currentGoal) <= 8.0f * distance * distance &&
            ownPosition.squaredDistance(currentGoal) >= 400.0f)
            return currentGoal;
        return aimPoint + RandomGenerator::shared().randomDirection() * distance;
    }
    default:
        return ownPosition;
    }
}

Ogre::Vector3 computeTurnRate(const Ogre::Vector3& ownPosition, const Ogre::Vector3& targetPoint,
                              const Ogre::Vector3& forward, const Ogre::Vector3& currentTurnRate,
                              float angularAcceleration, float maximumTurnRate, bool fullSpeed)
{
    // A step of 0 allows no noticeable change, so without a clock the current rate is held, apart
    // from the cap at maximumTurnRate.
    const GameClock* clock = Singleton<GameClock>::instance;
    return computeTurnRate(ownPosition, targetPoint, forward, currentTurnRate, angularAcceleration,
                           maximumTurnRate, fullSpeed, clock ? clock->logicStepSeconds : 0.0f);
}

Ogre::Vector3 computeTurnRate(const Ogre::Vector3& ownPosition, const Ogre::Vector3& targetPoint,
                              const Ogre::Vector3& forward, const Ogre::Vector3& currentTurnRate,
                              float angularAcceleration, float maximumTurnRate, bool fullSpeed,
                              float logicStepSeconds)
{
    // Written as negated comparisons so that NaN limits also end here.
    if (!(angularAcceleration > 0.0f) || !(maximumTurnRate > 0.0f))
        return Ogre::Vector3::ZERO;

    const Ogre::Vector3 direction = normalised(targetPoint - ownPosition);
    const Ogre::Quaternion q = forward.getRotationTo(direction, Ogre::Vector3::UNIT_Y);
    // For a rotation about X alone, 2wx is the sine and 1 - 2x² the cosine of the angle, so atan2
    // recovers it with its sign; yaw and roll do the same for Y and Z.
    float pitch = std::atan2(2.0f * (q.y * q.z + q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    float yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    float roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    wrapAngle(pitch);
    wrapAngle(yaw);
    wrapAngle(roll);

    const Ogre::Vector3 error(pitch, yaw, roll);
    const float errorLength = error.length();
    const Ogre::Vector3 unitError = errorLength > 0.0f ? error / errorLength : error;
    // Braking from speed v takes v² / (2 * acceleration), so this speed can be shed within 80% of
    // the remaining angle. With acceleration 2 and error 0.5 it is about 1.26, which needs 0.4 to
    // stop.
    const float wantedSpeed =
        fullSpeed ? maximumTurnRate : std::min(maximumTurnRate, std::sqrt(1.6f * angularAcceleration * errorLength));

    Ogre::Vector3 change = unitError * wantedSpeed - currentTurnRate;
    // A rate that already matches the wanted one is kept (change zero), not dropped to zero.
    const float maximumChange = logicStepSeconds * angularAcceleration;
    const float changeSquared = change.squaredLength();
    if (changeSquared > 1e-10f && changeSquared > maximumChange * maximumChange)
        change *= maximumChange / std::sqrt(changeSquared);

    // Matters when the incoming rate is already above the maximum: it is then cut to the limit in
    // one call, whatever the acceleration. Scaling keeps the axis of rotation.
    Ogre::Vector3 result = currentTurnRate + change;
    const float resultSquared = result.squaredLength();
    if (resultSquared > 1e-10f && resultSquared > maximumTurnRate * maximumTurnRate)
        result *= maximumTurnRate / std::sqrt(resultSquared);
    return result;
}
