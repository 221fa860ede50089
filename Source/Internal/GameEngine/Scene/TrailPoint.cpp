/*
 * Implements three kinds of trail point, which differ in how they move after being laid. The plain
 * one keeps its position, the moving one computes its position from origin, drift and age, and the
 * physical one lets a Bullet body carry it. Trails lay points through set, or through place, which
 * blends from an earlier point and then calls set.
 */
#include "GameEngine/Scene/TrailPoint.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/PhysicalObjectWithoutGraphics.h"
#include "GameEngine/Physics/BulletConversions.h"

#include <btBulletDynamicsCommon.h>

namespace
{
Ogre::Vector3 normalisedOrZero(const Ogre::Vector3& v)
{
    return v.isZeroLength() ? Ogre::Vector3::ZERO : v.normalisedCopy();
}

// Without a clock the step is zero and points do not age.
float logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.0f;
}
}

// Blends linearly, from the previous point at t = 0 to the new values at t = 1. It starts from the
// previous origin rather than its position, so drift since emission does not bend the new points.
void TrailPoint::place(float w, const Ogre::Vector3& p, const Ogre::Vector3& drift, float value, float t,
                       const TrailPoint& previous)
{
    set(previous.getWidth() * (1.0f - t) + w * t, previous.getOrigin() * (1.0f - t) + p * t,
        previous.getDrift() * (1.0f - t) + drift * t, previous.getValue() * (1.0f - t) + value * t);
}

void TrailPoint::set(float w, const Ogre::Vector3& p, const Ogre::Vector3&, float)
{
    width = w;
    position = p;
}

void MovingTrailPoint::set(float w, const Ogre::Vector3& p, const Ogre::Vector3& d, float a)
{
    width = w;
    position = p;
    origin = p;
    drift = d;
    direction = normalisedOrZero(d);
    velocity = d;
    age = a;
    // A point laid with an age above zero is moved at once to where it would have drifted by then.
    if (age > 0.0f)
        move();
}

void MovingTrailPoint::update()
{
    if (width <= 0.0f && velocity == Ogre::Vector3::ZERO)
        return;
    age += logicStepSeconds();
    move();
}

// Computes the position from the origin each time, so errors do not add up over the steps. A
// damping of 1 or more leaves the point where it was laid.
void MovingTrailPoint::move()
{
    const float k = damping;
    if (k >= 1.0f)
        return;
    if (k == 0.0f)
    {
        position = origin + drift * age;
        return;
    }
    // Velocity falls evenly to zero at age 1 / k; beyond that the formula would run backwards.
    // With k = 0.5 and drift 2, the point stops after 2 s, having travelled 2 * 2 * (1 - 0.5) = 2.
    if (age > 1.0f / k)
        age = 1.0f / k;
    position = origin + drift * age * (1.0f - k * age / 2.0f);
    velocity = drift * (1.0f - k * age);
}

PhysicalTrailPoint::PhysicalTrailPoint()
    : anchor(new PhysicalObjectWithoutGraphics(Ogre::Vector3(1e-7f, 1e-7f, 1e-7f), "SPHEROID", 0.1f))
{
}

PhysicalTrailPoint::~PhysicalTrailPoint() = default;

bool PhysicalTrailPoint::isInWorld() const
{
    return !anchor->isSimulationDisabled();
}

// The simulation is switched only when the width leaves or reaches zero; changes between two
// non-zero widths leave the body alone.
void PhysicalTrailPoint::setWidth(float w)
{
    if (w == width)
        return;
    const float old = width;
    width = w;
    // Kept awake while in the world, so that a slow point never falls asleep mid-flight.
    if (old == 0.0f)
        anchor->enableSimulation(true);
    else if (w == 0.0f)
        anchor->disableSimulation();
}

void PhysicalTrailPoint::set(float w, const Ogre::Vector3& p, const Ogre::Vector3& d, float v)
{
    // The width goes first, so a point that gains width has its simulation enabled before the body
    // gets its place and velocity. From then on drift is just a record of the starting velocity.
    setWidth(w);
    setPosition(p);
    anchor->setLinearVelocity(d);
    origin = p;
    drift = d;
    direction = normalisedOrZero(d);
    value = v;
}

Ogre::Vector3 PhysicalTrailPoint::getPosition() const
{
    return anchor->getPosition();
}

void PhysicalTrailPoint::setPosition(const Ogre::Vector3& p)
{
    anchor->setPosition(p);
}

Ogre::Vector3 PhysicalTrailPoint::getVelocity() const
{
    return toOgre(anchor->getLinearVelocity());
}

void PhysicalTrailPoint::setDamping(float linear, float angular)
{
    if (btRigidBody* body = anchor->getBody())
        body->setDamping(linear, angular);
}
