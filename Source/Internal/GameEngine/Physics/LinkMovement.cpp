/*
 * Runs one value back and forth between two limits, or round full turns without limits, and keeps
 * the previous value beside it so that a step's change can be read. prepare turns the file's
 * numbers into radians, a half range and a half period, then calls reset to pick the start.
 * advance moves the phase, a time in seconds, and derives the value from it, through the easing
 * curve when there are limits.
 */
#include "GameEngine/Physics/LinkMovement.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
const char* const layoutBlanks = "                  "; // 18

float clampTo(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

// The exponent of the power curves 2..5 (ease), 0 for the others.
float easeExponent(int function)
{
    switch (function)
    {
    case 2:
        return 0.9f;
    case 3:
        return 0.75f;
    case 4:
        return 0.5f;
    case 5:
        return 0.4f;
    default:
        return 0.0f;
    }
}

// Reciprocals of easeExponent, such as 1 / 0.4 = 2.5; change both tables together, or inverseEase
// no longer undoes ease.
float inverseExponent(int function)
{
    switch (function)
    {
    case 2:
        return 1.1111112f;
    case 3:
        return 1.3333334f;
    case 4:
        return 2.0f;
    case 5:
        return 2.5f;
    default:
        return 0.0f;
    }
}

float signedPower(float v, float exponent)
{
    // pow yields NaN for a negative base with a fractional exponent, so the sign is put back
    // afterwards: -0.25 with exponent 0.5 gives -0.5.
    const float magnitude = std::pow(std::fabs(v), exponent);
    return v < 0.0f ? -magnitude : magnitude;
}
}

LinkMovement::LinkMovement(int type, int function, int controlState, float distancePositive, float distanceNegative,
                           float speed, float initialOffset, const Ogre::Vector3& axis)
    : type(type)
    , function(function)
    , controlState(controlState)
    , distancePositive(distancePositive)
    , distanceNegative(distanceNegative)
    , speed(speed)
    , initialOffset(initialOffset)
    , axis(axis)
{
    prepare();
}

float LinkMovement::ease(int function, float b)
{
    // b is the phase as a share of halfPeriod: function 1 turns 0.5 into about 0.707, and
    // functions without an exponent stay linear.
    if (function == 1)
        return std::sin(b * Ogre::Math::HALF_PI);
    const float exponent = easeExponent(function);
    return exponent > 0.0f ? signedPower(b, exponent) : b;
}

float LinkMovement::inverseEase(int function, float n)
{
    if (function == 1)
        return std::asin(clampTo(n, -1.0f, 1.0f)) / Ogre::Math::HALF_PI;
    const float exponent = inverseExponent(function);
    return exponent > 0.0f ? signedPower(n, exponent) : n;
}

void LinkMovement::load(XmlElement* element)
{
    if (element)
    {
        element->queryIntAttribute("LinkMovementType", &type);
        element->queryIntAttribute("LinkMovementFunctionType", &function);
        element->queryIntAttribute("LinkMovementControlState", &controlState);
        element->queryFloatAttribute("MovementDistancePositive", &distancePositive);
        element->queryFloatAttribute("MovementDistanceNegative", &distanceNegative);
        element->queryFloatAttribute("MovementSpeed", &speed);
        element->queryFloatAttribute("InitialOffsetPercentage", &initialOffset);
        element->queryVector3Attribute("MovementAxis", &axis);
    }
    prepare();
}

void LinkMovement::save(XmlElement* element) const
{
    if (!element)
        return;
    const float unit = type == rotation ? radiansToDegrees : 1.0f;
    element->setIntAttribute("LinkMovementType", type);
    element->setIntAttribute("LinkMovementFunctionType", function);
    element->setIntAttribute("LinkMovementControlState", controlState);
    element->setAttribute("$", layoutBlanks);
    element->setFloatAttribute("MovementDistancePositive", distancePositive * unit);
    element->setFloatAttribute("MovementDistanceNegative", distanceNegative * unit);
    element->setFloatAttribute("MovementSpeed", speed * unit);
    element->setFloatAttribute("InitialOffsetPercentage", initialOffset);
    element->setAttribute("$", layoutBlanks);
    element->setVector3Attribute("MovementAxis", axis);
}

// Converts in place, so it must run once per set of values: a second call would shrink a
// rotation's angles again.
void LinkMovement::prepare()
{
    if (type != scale && axis.length() > 0.0f)
        axis.normalise();
    if (type == rotation)
    {
        distancePositive *= degreesToRadians;
        distanceNegative *= degreesToRadians;
        speed *= degreesToRadians;
    }
    if (distancePositive >= 0.0f)
    {
        // Limits of -30 and 30 degrees give a half range of 30 degrees; at 60 degrees a second,
        // the middle is 0.5 seconds from either end.
        halfRange = std::fabs(distancePositive - distanceNegative) * 0.5f;
        halfPeriod = speed != 0.0f ? halfRange / std::fabs(speed) : 0.0f;
    }
    else
    {
        // A negative distancePositive means no limits: reset skips the range, and halfPeriod is
        // the time of a full turn, 4 seconds at 90 degrees a second.
        halfRange = -1.0f;
        halfPeriod = speed != 0.0f ? Ogre::Math::TWO_PI / std::fabs(speed) : 0.0f;
    }
    reset();
}

void LinkMovement::reset()
{
    previousValue = value = phase = normalised = 0.0f;
    direction = 1.0f;
    // A count set earlier is lost, so it has to be set again after a reset.
    iterations = 0;
    // The rest pose clamped into the limits, as a value around the middle of the range. Equal
    // limits leave no range to divide by: the value stays 0 and the movement inert.
    if (halfRange > 0.0f)
    {
        // Rest is 0 or the limit nearest to it. Limits -10 and 30 have their middle at 10, so rest
        // 0 becomes value -10 and normalised -0.5.
        const float rest = distanceNegative > 0.0f ? distanceNegative : distancePositive < 0.0f ? distancePositive : 0.0f;
        value = previousValue =
            (rest - distanceNegative) / (distancePositive - distanceNegative) * 2.0f * halfRange - halfRange;
        normalised = (clampTo(value, -halfRange, halfRange) + halfRange) / (2.0f * halfRange) * 2.0f - 1.0f;
    }
    // A negative offset draws a random start. The offset enters the phase but not value, so the
    // first active step's delta carries the jump to it.
    if (initialOffset < 0.0f)
        normalised = isFreeRunning() ? RandomGenerator::shared().uniform(0.0f, 1.0f)
                                     : RandomGenerator::shared().uniform(-1.0f, 1.0f);
    else if (initialOffset > 0.0f)
        normalised += initialOffset;
    normalised = clampTo(normalised, -1.0f, 1.0f);
    // Undoing the ease here makes advance continue from this same normalised position.
    phase = halfPeriod * inverseEase(function, normalised);
}

bool LinkMovement::isActive() const
{
    return controlState == freeRunning || (controlState == counted && hasIterationsLeft());
}

void LinkMovement::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    advance(clock ? clock->logicStepSeconds : 0.0f);
}

void LinkMovement::advance(float seconds)
{
    if (isActive() && !isFreeRunning())
    {
        phase += seconds * direction;
        if ((direction > 0.0f && phase > halfPeriod) || (direction < 0.0f && phase < -halfPeriod))
        {
            // Time past the end is dropped: phase 0.51 with halfPeriod 0.5 becomes 0.5 and turns
            // back. Each end reached uses up one iteration, except that -1 is not reduced.
            phase = direction > 0.0f ? halfPeriod : -halfPeriod;
            direction = -direction;
            if (controlState == counted && hasIterationsLeft() && iterations != -1)
                --iterations;
        }
        normalised = ease(function, halfPeriod != 0.0f ? phase / halfPeriod : 0.0f);
    }
    // Copied before the return below, so an inactive movement shows no change.
    previousValue = value;
    if (!isActive())
        return;
    if (type == rotation && isFreeRunning())
    {
        phase += seconds;
        // The remainder carries over: phase 4.1 with halfPeriod 4 goes on at 0.1. The clamp then
        // bounds a step longer than a whole turn.
        if (phase > halfPeriod)
            phase -= halfPeriod;
        phase = clampTo(phase, 0.0f, halfPeriod);
        value = halfPeriod > 0.0f ? phase / halfPeriod * Ogre::Math::TWO_PI : 0.0f;
    }
    else if (type == rotation || type == translation || type == scale)
        value = (clampTo(normalised, -1.0f, 1.0f) + 1.0f) * 0.5f * 2.0f * halfRange - halfRange;
}
