#include "GameEngine/Scene/TrailPoint.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

namespace
{
Ogre::Vector3 normalisedOrZero(const Ogre::Vector3& v)
{
    return v.isZeroLength() ? Ogre::Vector3::ZERO : v.normalisedCopy();
}

float logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.0f;
}

btVector3 toBullet(const Ogre::Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}

Ogre::Vector3 toOgre(const btVector3& v)
{
    return Ogre::Vector3(v.x(), v.y(), v.z());
}

btSoftRigidDynamicsWorld* physicsWorld()
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    return physics ? physics->getWorld() : nullptr;
}
}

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
    if (age > 1.0f / k)
        age = 1.0f / k;
    position = origin + drift * age * (1.0f - k * age / 2.0f);
    velocity = drift * (1.0f - k * age);
}

PhysicalTrailPoint::PhysicalTrailPoint()
{
    // A sphere of negligible size and mass 0.1: it only carries the point through the world.
    // Space has no gravity: the point moves only by the velocity and damping it is given,
    // whatever gravity the world holds for other bodies.
    constexpr float mass = 0.1f;
    shape = new btSphereShape(1e-7f);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    motionState = new btDefaultMotionState();
    sphere = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, motionState, shape, inertia));
    sphere->setFlags(sphere->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    sphere->setGravity(btVector3(0, 0, 0));
    sphere->forceActivationState(DISABLE_SIMULATION);
}

PhysicalTrailPoint::~PhysicalTrailPoint()
{
    removeFromWorld();
    delete sphere;
    delete motionState;
    delete shape;
}

void PhysicalTrailPoint::addToWorld()
{
    if (world)
        return;
    world = physicsWorld();
    if (!world)
        return;
    // Collision group 0 and mask 0: the point passes through everything. Kept active, so that
    // a slow point never falls asleep mid-flight.
    sphere->forceActivationState(DISABLE_DEACTIVATION);
    world->addRigidBody(sphere, 0, 0);
}

void PhysicalTrailPoint::removeFromWorld()
{
    if (!world)
        return;
    sphere->forceActivationState(DISABLE_SIMULATION);
    if (world == physicsWorld())
        world->removeRigidBody(sphere);
    else
        sphere->setBroadphaseHandle(nullptr);
    world = nullptr;
}

void PhysicalTrailPoint::setWidth(float w)
{
    if (w == width)
        return;
    const float old = width;
    width = w;
    if (old == 0.0f)
        addToWorld();
    else if (w == 0.0f)
        removeFromWorld();
}

void PhysicalTrailPoint::set(float w, const Ogre::Vector3& p, const Ogre::Vector3& d, float v)
{
    setWidth(w);
    setPosition(p);
    sphere->setLinearVelocity(toBullet(d));
    origin = p;
    drift = d;
    direction = normalisedOrZero(d);
    value = v;
}

Ogre::Vector3 PhysicalTrailPoint::getPosition() const
{
    return toOgre(sphere->getCenterOfMassPosition());
}

void PhysicalTrailPoint::setPosition(const Ogre::Vector3& p)
{
    btTransform transform = sphere->getCenterOfMassTransform();
    transform.setOrigin(toBullet(p));
    sphere->setCenterOfMassTransform(transform);
    motionState->setWorldTransform(transform);
}

Ogre::Vector3 PhysicalTrailPoint::getVelocity() const
{
    return toOgre(sphere->getLinearVelocity());
}

void PhysicalTrailPoint::setDamping(float linear, float angular)
{
    if (sphere)
        sphere->setDamping(linear, angular);
}
