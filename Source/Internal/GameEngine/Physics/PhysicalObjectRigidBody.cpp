// The rigid-body operations of a physical object: forces, impulses and velocities, gravity, world
// membership and activation, collision flags, and the node following the body.
//
// Forces do not accumulate for the solver: they change the velocity at once by one logic step's
// worth, so a force applied every logic step acts like a constant force. Operations that need a
// body do nothing without one (queries answer zero); guarded ones also do nothing on an attached
// child, whose body stays out of the world while its shapes are merged into the parent.

#include "GameEngine/Physics/PhysicalObject.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Physics/ContactElement.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace
{
// Zero without a clock: a force or torque then becomes a zero impulse, which still wakes the body
// but leaves its velocity alone.
float logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.0f;
}

btSoftRigidDynamicsWorld* physicsWorld()
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    return physics ? physics->getWorld() : nullptr;
}
}

void PhysicalObject::wake()
{
    // Bullet's non-forced activation: static and kinematic bodies stay as they are, and so do the
    // activation states 4 and 5.
    if (body)
        body->activate(false);
}

// Unlike disableSimulation this has no guard for a parent, so it also takes out an attached
// child's body. The no-contact flag outlives the removal: addBodyToWorld sets only the activation
// state, so contacts stay off until clearCollisionFlags.
void PhysicalObject::takeBodyOutOfWorld()
{
    if (!body)
        return;
    body->setCollisionFlags(body->getCollisionFlags() | noContactResponseFlag);
    // Forced because Bullet's plain setActivationState refuses to leave the always-active and
    // simulation-disabled states.
    body->forceActivationState(disableSimulationState);
    if (body->isInWorld())
        if (btSoftRigidDynamicsWorld* world = physicsWorld())
            world->removeRigidBody(body);
}

// The caller must have checked that there is a body; enableSimulation does.
void PhysicalObject::addBodyToWorld(bool alwaysActive)
{
    body->forceActivationState(alwaysActive ? disableDeactivationState : wantsDeactivationState);
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    btSoftRigidDynamicsWorld* world = physics ? physics->getWorld() : nullptr;
    // A body in the world twice would be stepped and collided twice.
    if (world && !body->isInWorld())
    {
        if (const ContactElement* owner = getOwnerElement())
        {
            // The owner holds an index, which the manager turns into the group and mask bits.
            // Bullet's default filter pairs two bodies only when each one's group bits meet the
            // other's mask.
            const int index = owner->getCollisionGroup();
            world->addRigidBody(body, physics->getCollisionGroup(index), physics->getCollisionMask(index));
        }
        else
            world->addRigidBody(body);
    }
}

// A body outside the world is left alone, since addBodyToWorld reads the owner's group afresh on
// entry.
void PhysicalObject::refreshCollisionGroup()
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    btSoftRigidDynamicsWorld* world = physics ? physics->getWorld() : nullptr;
    const ContactElement* owner = getOwnerElement();
    btBroadphaseProxy* proxy = body ? body->getBroadphaseHandle() : nullptr;
    if (!world || !owner || !proxy || !body->isInWorld())
        return;
    const int index = owner->getCollisionGroup();
    const int group = physics->getCollisionGroup(index);
    const int mask = physics->getCollisionMask(index);
    // With equal bits nothing has to be redone, so repeated calls don't throw away cached contact
    // data.
    if (proxy->m_collisionFilterGroup == group && proxy->m_collisionFilterMask == mask)
        return;
    // The filter changes in place (the body keeps its gravity, flags and activation); the pairs
    // found under the old filter go, and the broadphase finds the right ones again.
    proxy->m_collisionFilterGroup = group;
    proxy->m_collisionFilterMask = mask;
    world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, world->getDispatcher());
}

// Hands back the body even when the guard stops the clearing, so a null result means only that
// there is no body.
btRigidBody* PhysicalObject::clearForces()
{
    if (!body || parent)
        return body;
    body->clearForces();
    return body;
}

// Brings the body to rest without waking it. The guard is needed here because the velocity setters
// check for a body but not for a parent.
void PhysicalObject::stop()
{
    if (!body || parent)
        return;
    clearForces();
    setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

// The impulse is force times step, and Bullet divides it by the mass: a force of 120 on a mass of
// 4 with a step of 0.02 s gives an impulse of 2.4 and a speed change of 0.6.
void PhysicalObject::applyForce(const btVector3& force)
{
    applyCentralImpulse(force * logicStepSeconds());
}

void PhysicalObject::applyForce(const Ogre::Vector3& force)
{
    applyForce(toBullet(force));
}

// The point is an offset from the centre of mass along world axes, not a world position. A force
// whose line misses the centre also adds spin.
void PhysicalObject::applyForceAtPoint(const btVector3& force, const btVector3& relativePosition)
{
    applyImpulse(force * logicStepSeconds(), relativePosition);
}

void PhysicalObject::applyForceAtPoint(const Ogre::Vector3& force, const Ogre::Vector3& relativePosition)
{
    applyForceAtPoint(toBullet(force), toBullet(relativePosition));
}

void PhysicalObject::applyTorque(const btVector3& torque)
{
    applyTorqueImpulse(torque * logicStepSeconds());
}

void PhysicalObject::applyTorque(const Ogre::Vector3& torque)
{
    applyTorque(toBullet(torque));
}

void PhysicalObject::applyCentralImpulse(const btVector3& impulse)
{
    if (!body)
        return;
    // Bullet does not wake a body for an impulse, so without this a sleeping one would not start
    // to move.
    wake();
    body->applyCentralImpulse(impulse);
}

void PhysicalObject::applyCentralImpulse(const Ogre::Vector3& impulse)
{
    applyCentralImpulse(toBullet(impulse));
}

void PhysicalObject::applyImpulse(const btVector3& impulse, const btVector3& relativePosition)
{
    if (!body)
        return;
    wake();
    body->applyImpulse(impulse, relativePosition);
}

void PhysicalObject::applyImpulse(const Ogre::Vector3& impulse, const Ogre::Vector3& relativePosition)
{
    applyImpulse(toBullet(impulse), toBullet(relativePosition));
}

void PhysicalObject::applyTorqueImpulse(const btVector3& torque)
{
    if (!body)
        return;
    wake();
    body->applyTorqueImpulse(torque);
}

void PhysicalObject::applyTorqueImpulse(const Ogre::Vector3& torque)
{
    applyTorqueImpulse(toBullet(torque));
}

// The change is a velocity, so the mass plays no part, unlike with an impulse.
void PhysicalObject::addLinearVelocity(const btVector3& change)
{
    if (!body)
        return;
    wake();
    body->setLinearVelocity(body->getLinearVelocity() + change);
}

void PhysicalObject::addLinearVelocity(const Ogre::Vector3& change)
{
    addLinearVelocity(toBullet(change));
}

void PhysicalObject::addAngularVelocity(const btVector3& change)
{
    if (!body)
        return;
    wake();
    body->setAngularVelocity(body->getAngularVelocity() + change);
}

void PhysicalObject::addAngularVelocity(const Ogre::Vector3& change)
{
    addAngularVelocity(toBullet(change));
}

// Takes an acceleration, not a force. The body is not woken, so a sleeping one feels the new value
// only once something activates it.
void PhysicalObject::setGravity(const btVector3& acceleration)
{
    if (body)
        body->setGravity(acceleration);
}

void PhysicalObject::setGravity(const Ogre::Vector3& acceleration)
{
    setGravity(toBullet(acceleration));
}

Ogre::Vector3 PhysicalObject::getLinearVelocity() const
{
    return body ? toOgre(body->getLinearVelocity()) : Ogre::Vector3::ZERO;
}

Ogre::Vector3 PhysicalObject::getAngularVelocity() const
{
    return body ? toOgre(body->getAngularVelocity()) : Ogre::Vector3::ZERO;
}

// Replaces the velocity without a wake. Bullet extrapolates the pose between fixed steps from a
// separate interpolation velocity, which would otherwise still hold the old motion.
void PhysicalObject::setLinearVelocity(const btVector3& velocity)
{
    if (!body)
        return;
    body->setLinearVelocity(velocity);
    body->setInterpolationLinearVelocity(velocity);
}

void PhysicalObject::setLinearVelocity(const Ogre::Vector3& velocity)
{
    setLinearVelocity(toBullet(velocity));
}

void PhysicalObject::setAngularVelocity(const btVector3& velocity)
{
    if (!body)
        return;
    body->setAngularVelocity(velocity);
    body->setInterpolationAngularVelocity(velocity);
}

void PhysicalObject::setAngularVelocity(const Ogre::Vector3& velocity)
{
    setAngularVelocity(toBullet(velocity));
}

// The same change as addLinearVelocity but without the wake, so a sleeping body is not activated
// by it.
void PhysicalObject::addLinearVelocityQuietly(const btVector3& change)
{
    if (body)
        body->setLinearVelocity(body->getLinearVelocity() + change);
}

void PhysicalObject::addAngularVelocityQuietly(const btVector3& change)
{
    if (body)
        body->setAngularVelocity(body->getAngularVelocity() + change);
}

void PhysicalObject::syncNodeFromBody()
{
    if (!body)
        return;
    // localTransform is the node's pose in the body's frame: with an offset of (0, 1, 0) and no
    // rotation, a body at (3, 0, 0) puts the node at (3, 1, 0).
    btTransform transform = body->getWorldTransform();
    if (!localIsIdentity)
        transform = transform * localTransform;
    // The squared length in the test below catches infinite components, which isNaN lets through,
    // and also ones whose square overflows: in single precision 2e19 squares to 4e38, past the
    // limit near 3.4e38.
    Ogre::Vector3 position = toOgre(transform.getOrigin());
    Ogre::Quaternion orientation = toOgre(transform.getRotation());
    // A body the solver could not keep finite (values at the edge of what files may give) is
    // put back where its node is and stopped, instead of passing NaN on to the scene.
    if (position.isNaN() || orientation.isNaN() || !std::isfinite(position.squaredLength()))
    {
        const Ogre::Vector3 keptPosition = getWorldPosition();
        const Ogre::Quaternion keptOrientation = getWorldOrientation();
        // Node pose is body pose times localTransform, so the body pose is the node pose times the
        // inverse: a node kept at (3, 1, 0) with the offset (0, 1, 0) puts the body back at (3, 0,
        // 0).
        btTransform kept(toBullet(keptOrientation), toBullet(keptPosition));
        if (!localIsIdentity)
            kept = kept * localTransform.inverse();
        body->setWorldTransform(kept);
        body->setInterpolationWorldTransform(kept);
        stop();
        return;
    }
    // The body's pose is in world space, while a child's node is placed relative to its parent.
    if (parent)
    {
        position = worldToLocalPosition(position);
        orientation = worldToLocalOrientation(orientation);
    }
    posePosition = position;
    poseOrientation = orientation;
    // The qualified calls run ModelObject's setters directly, past any override, so on this path
    // the pose goes from body to node and is not written back to the body.
    ModelObject::setNodePosition(position);
    ModelObject::setNodeOrientation(orientation);
}

void PhysicalObject::setWorldPositionBullet(const btVector3& p)
{
    setWorldPosition(toOgre(p));
}

void PhysicalObject::setWorldOrientationBullet(const btQuaternion& q)
{
    setWorldOrientation(toOgre(q));
}

// The stored mass can be negative; callers get its size, so -5 reads as 5.
float PhysicalObject::getMass() const
{
    return std::fabs(mass);
}

// An attached child asks up the chain, because its own body is kept out of the world and its state
// says nothing about the merged one.
bool PhysicalObject::isSimulationDisabled() const
{
    if (!body)
        return true;
    if (const PhysicalObject* parentObject = physicalParent())
        return parentObject->isSimulationDisabled();
    return body->getActivationState() == disableSimulationState;
}

void PhysicalObject::enableSimulation(bool alwaysActive)
{
    if (!body || parent)
        return;
    addBodyToWorld(alwaysActive);
    // Turns the ready-to-sleep state just forced into plain active. The always-active state
    // ignores the wake and so stays.
    wake();
}

// Leaves the collision flags as they are, so after enableSimulation the body responds to contacts
// as it did before.
void PhysicalObject::disableSimulation()
{
    if (!body || parent)
        return;
    body->forceActivationState(disableSimulationState);
    if (body->isInWorld())
        if (btSoftRigidDynamicsWorld* world = physicsWorld())
            world->removeRigidBody(body);
}

bool PhysicalObject::hasCollisionFlag(int flag) const
{
    if (!body)
        return false;
    if (const PhysicalObject* parentObject = physicalParent())
        return parentObject->hasCollisionFlag(flag);
    return (body->getCollisionFlags() & flag) != 0;
}

void PhysicalObject::addCollisionFlag(int flag)
{
    // Guarded; the wake does nothing for static and kinematic bodies.
    if (!body || parent)
        return;
    // Bits add up over calls: kinematic followed by no-contact leaves both set.
    body->setCollisionFlags(body->getCollisionFlags() | flag);
    body->activate(false);
}

// The body test matters: without a body hasCollisionFlag answers false, which alone would read as
// having a response.
bool PhysicalObject::hasContactResponse() const
{
    return body && !hasCollisionFlag(noContactResponseFlag);
}

void PhysicalObject::clearCollisionFlags()
{
    if (!body || parent)
        return;
    // Every flag goes, static and kinematic included. This comes before the activation, which
    // Bullet would refuse to a body still flagged static or kinematic.
    body->setCollisionFlags(0);
    body->activate(false);
}

void PhysicalObject::setNoContactResponse()
{
    addCollisionFlag(noContactResponseFlag);
}

bool PhysicalObject::isKinematic() const
{
    return hasCollisionFlag(kinematicFlag);
}

void PhysicalObject::setKinematic()
{
    addCollisionFlag(kinematicFlag);
}

bool PhysicalObject::isStatic() const
{
    return hasCollisionFlag(staticFlag);
}

void PhysicalObject::setStatic()
{
    addCollisionFlag(staticFlag);
}

bool PhysicalObject::isCharacter() const
{
    return hasCollisionFlag(characterFlag);
}

void PhysicalObject::setCharacter()
{
    addCollisionFlag(characterFlag);
}
