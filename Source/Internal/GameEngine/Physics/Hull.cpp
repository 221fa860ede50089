/*
 * Animates a hull's mobile objects according to its mobility type: blinking, flapping, running
 * machinery or leaning with the motion. mobilityBlend is the switch they share: below 1
 * animateMobileObjects works, at 1 it returns at once. Component's construction and reset both
 * leave it at 1, so restartMobility must come after them. The animations change the objects' pose
 * or scale step by step and take the rest scales stored when the objects were built as their
 * reference.
 */
#include "GameEngine/Physics/Hull.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace
{
const GameClock* clock()
{
    return Singleton<GameClock>::instance;
}

uint32_t nowMs()
{
    return clock() ? clock()->gameMs : 0;
}

// Seconds of this render step in game time.
float frameSeconds()
{
    return clock() ? clock()->renderStepSeconds * clock()->timeScale : 0.0f;
}

// True with probability 1/n: a uniform integer in [0, n - 1] that is 0.
bool oneIn(int n)
{
    return RandomGenerator::shared().getInt(0, n - 1) == 0;
}

// The pitch of a local orientation: its turn about the X axis.
float pitchOf(const Ogre::Quaternion& q)
{
    return std::atan2(2.0f * (q.y * q.z + q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

// The lean tilt of a velocity component: saturates at limit, eases towards 0.34906584 rad.
float tilt(float v, float limit)
{
    const float clamped = std::clamp(v, -limit, limit);
    // At the limit reach is about 0.651 and its fourth power 0.18, so the tilt is about 0.82 rad;
    // at half the limit it is already about 0.54. The sign is put back at the end.
    const float reach = 1.0f - std::fabs(clamped) / limit * 0.34906584f;
    const float amount = 1.0f - reach * reach * reach * reach;
    return clamped < 0.0f ? -amount : clamped > 0.0f ? amount : 0.0f;
}
}

Hull::Hull(XmlElement* element, ComponentOwner* owner) : Component(element, owner)
{
    loadHullType(element);
    restartMobility();
}

// The base reset sets the blend to 1 through syncVisuals, so restarting before it would have no
// effect.
void Hull::reset()
{
    Component::reset();
    restartMobility();
}

void Hull::loadHullType(XmlElement* element)
{
    if (element)
        element->queryIntAttribute("HullType", &hullType);
}

void Hull::saveHullType(XmlElement* element)
{
    if (!element)
        return;
    saveComponentData(element);
    element->setIntAttribute("HullType", hullType);
}

// Type -1 keeps the blend at 1 and so never animates.
void Hull::restartMobility()
{
    if (mobilityType == -1)
        return;
    mobilityBlend = 0.0f;
    mobilityTime = nowMs();
}

void Hull::animateMobileObjects()
{
    if (mobilityBlend >= 1.0f)
        return;
    const float dt = frameSeconds();
    switch (mobilityType)
    {
    case 7:
        blink(dt);
        return;
    case 8:
    case 9:
    case 13:
        // A dead hull's objects freeze where they are; the blend of 1 holds until the next
        // restart.
        if (!isAlive())
        {
            mobilityBlend = 1.0f;
            return;
        }
        if (mobilityType == 8)
            flap(dt);
        else if (mobilityType == 9)
            runMachinery(dt);
        else
            lean();
        return;
    default:
        // Types with no animation here switch themselves off on the first call.
        mobilityBlend = 1.0f;
        return;
    }
}

void Hull::blink(float)
{
    // Eyes-open pause between blinks: each call has a 1 in 101 chance to start the next one.
    if (mobilityBlend >= 0.95f)
    {
        if (oneIn(101))
        {
            mobilityBlend = 0.0f;
            mobilityTime = nowMs();
        }
        return;
    }
    // The blink takes 0.75 s per unit and reaches its cap after about 0.71 s. The cap of 0.95
    // matters: a blend of 1 would make animateMobileObjects stop for good.
    const float c = std::min(static_cast<float>(nowMs() - mobilityTime) * 0.001f / 0.75f, 0.95f);
    for (size_t i = 0; i < mobileObjects.size(); ++i)
    {
        ModelObject* object = mobileObjects[i];
        const Ogre::Vector3 initial = mobileRestScales[i];
        // Closes from full height to a tenth by c = 0.15 (about 0.11 s), then opens more slowly to
        // 0.9 + 0.1 = 1 at 0.95. Both branches give 0.1 at 0.15, so there is no jump.
        const float open = c <= 0.15f ? 1.0f - Math::remapClamped(c, 0.0f, 0.15f, 0.0f, 0.9f)
                                      : Math::remapClamped(c, 0.15f, 0.95f, 0.0f, 0.9f) + 0.1f;
        object->setLocalScale(Ogre::Vector3(initial.x, open * initial.y, initial.z));
    }
    mobilityBlend = c;
}

void Hull::flap(float dt)
{
    for (size_t i = 0; i < mobileObjects.size(); ++i)
    {
        ModelObject* object = mobileObjects[i];
        const bool front = i <= 2;
        // A negative pitch means the object is still swinging back from its last flap, so a new
        // one waits. The first three flap by 45 degrees and return at 2 rad/s, the others by 60
        // degrees at 6 rad/s.
        if (pitchOf(object->getNodeOrientation()) < 0.0f)
            object->pitch((front ? 2.0f : 6.0f) * dt);
        else if (oneIn(front ? 21 : 11))
            object->pitch(front ? -Ogre::Math::PI / 4.0f : -Ogre::Math::PI / 3.0f);
    }
}

void Hull::runMachinery(float dt)
{
    for (size_t i = 0; i < mobileObjects.size(); ++i)
    {
        ModelObject* object = mobileObjects[i];
        // The index picks the role: objects 0 to 2 spin at 1, 2 and 3 rad/s, 3 to 6 kick by 36
        // degrees and swing back, and the rest are squashed and grow again.
        if (i <= 2)
            object->yaw(static_cast<float>(i + 1) * dt);
        else if (i <= 6)
        {
            if (pitchOf(object->getNodeOrientation()) < 0.0f)
                object->pitch(6.0f * dt);
            else if (oneIn(21))
                object->pitch(-Ogre::Math::PI / 5.0f);
        }
        else
        {
            const Ogre::Vector3 initial = mobileRestScales[i];
            Ogre::Vector3 current = object->getLocalScale();
            if (initial.y > current.y)
            {
                // The minimum stops the growth exactly at the rest height, whatever the step
                // length.
                current.y = std::min(current.y + 2.0f * dt, initial.y);
                object->setLocalScale(current);
            }
            if (oneIn(201))
                object->setLocalScale(Ogre::Vector3(initial.x, 0.05f * initial.y, initial.z));
        }
    }
}

void Hull::lean()
{
    if (mobileObjects.empty())
        return;
    const Ogre::Quaternion toLocal = getWorldOrientation().Inverse();
    const Ogre::Vector3 angular = getAngularVelocity();
    const Ogre::Vector3 motion = toLocal * getLinearVelocity() + angular;
    const Ogre::Vector3 turning = toLocal * angular;
    const Ogre::Vector3 moveTilt(tilt(motion.x, 200.0f), tilt(motion.y, 200.0f), tilt(motion.z, 200.0f));
    const Ogre::Vector3 turnTilt(tilt(turning.x, 30.0f), tilt(turning.y, 30.0f), tilt(turning.z, 30.0f));
    // Moving forward or turning about X pitches the objects; sliding sideways or rolling rolls
    // them, mirrored on the two sides of the hull.
    const float pitchAngle = moveTilt.z + turnTilt.x;
    // The side factor flips only the roll; an object at y = 0 counts with the negative side.
    const float rollAngle = moveTilt.x + turnTilt.z + moveTilt.y + turnTilt.y;
    for (ModelObject* object : mobileObjects)
    {
        const float side = object->getNodePosition().y > 0.0f ? 1.0f : -1.0f;
        const float halfPitch = pitchAngle * 0.5f;
        const float halfRoll = rollAngle * side * 0.5f;
        const Ogre::Quaternion aboutX(std::cos(halfPitch), std::sin(halfPitch), 0.0f, 0.0f);
        const Ogre::Quaternion aboutZ(std::cos(halfRoll), 0.0f, 0.0f, std::sin(halfRoll));
        // Replaces the orientation instead of adding to it, so the lean follows the current motion
        // and does not build up. The product applies the roll first, then the pitch.
        object->setNodeOrientation(aboutX * aboutZ);
    }
}
