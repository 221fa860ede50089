/*
 * Simulates a rigid body that has no scene node: the object itself stores position, orientation,
 * scale and mass, and builds a Bullet shape, motion state and body from a collision model name.
 * The constructor builds at once, while loadData only changes the settings, so buildBody has to
 * run afterwards for them to reach the body. A new body is outside the world, with simulation
 * disabled and no contact response; enableSimulation puts it in, and clearCollisionFlags turns
 * contacts on. While the world steps, Bullet calls the motion state, which copies the body's pose
 * back into the object. destroyBody undoes a build and runs before each rebuild and on
 * destruction.
 */
#include "GameEngine/Physics/PhysicalObjectWithoutGraphics.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Physics/CollisionShapeFactory.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/CollisionComponent.h"
#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace
{
constexpr int noContactResponse = btCollisionObject::CF_NO_CONTACT_RESPONSE;

// Forces and torques are scaled by this. Without a clock it is zero, so they change no velocity,
// while the impulse methods, which don't use it, keep working.
float stepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.0f;
}

btDiscreteDynamicsWorld* physicsWorld()
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    return physics ? physics->getWorld() : nullptr;
}
}

// Keeps the object's own pose in step with its body.
class PhysicsOnlyMotionState : public btMotionState
{
public:
    // Holds a plain pointer to the owner, which must outlive it; the owner's destructor deletes
    // the motion state through destroyBody.
    explicit PhysicsOnlyMotionState(PhysicalObjectWithoutGraphics* owner) : owner(owner) {}

    // Bullet reads this while the body is constructed, so a new body starts at the object's stored
    // pose. For a kinematic body it is read again as the world steps.
    void getWorldTransform(btTransform& transform) const override
    {
        transform.setRotation(toBullet(owner->getOrientation()));
        transform.setOrigin(toBullet(owner->getPosition()));
    }
    // The argument, a pose Bullet interpolates between fixed steps, is ignored: the owner reads
    // the body's own stepped transform instead.
    void setWorldTransform(const btTransform&) override { owner->syncFromBody(); }

private:
    PhysicalObjectWithoutGraphics* owner;
};

PhysicalObjectWithoutGraphics::PhysicalObjectWithoutGraphics(const Ogre::Vector3& scale,
                                                             const std::string& collisionModelFileName, float mass)
    : mass(mass), scale(scale), collisionModelFileName(collisionModelFileName)
{
    buildBody();
}

PhysicalObjectWithoutGraphics::~PhysicalObjectWithoutGraphics()
{
    // Must come before the components are deleted, because destroyBody goes through them to free
    // their shapes.
    destroyBody();
    for (CollisionComponent* component : collisionComponents)
        delete component;
}

// Safe to call on a half-built or empty object, since deleting null does nothing and every pointer
// is nulled afterwards. The components themselves survive, with only their shapes gone, so the
// next build can use them again.
void PhysicalObjectWithoutGraphics::destroyBody()
{
    if (body)
    {
        if (hasContactResponse())
            setNoContactResponse();
        // The world keeps raw pointers to its bodies, so the body has to leave it before the
        // delete below.
        if (!isSimulationDisabled())
            disableSimulation();
    }
    // Bullet bodies don't delete their shape or motion state, and a compound doesn't delete its
    // children, so each is freed separately. The body goes first because it refers to the other
    // two.
    delete body;
    delete motionState;
    delete shape;
    body = nullptr;
    motionState = nullptr;
    shape = nullptr;
    for (btCollisionShape* child : fileChildShapes)
        delete child;
    fileChildShapes.clear();
    for (CollisionComponent* component : collisionComponents)
    {
        delete component->shape;
        component->shape = nullptr;
    }
}

// For a single component the two scales multiply axis by axis: an object scale of (2, 2, 2) and a
// component scale of (1, 3, 1) give (2, 6, 2). Returns null when no shape could be made for the
// name.
btCollisionShape* PhysicalObjectWithoutGraphics::createShape(const std::string& name, const Ogre::Vector3& shapeScale)
{
    // A compound of one component is that component's own shape, centred on the object.
    if (name == "COMPOUND" && collisionComponents.size() == 1)
        return createShape(collisionComponents[0]->collisionModelFileName, shapeScale * collisionComponents[0]->scale);
    btCollisionShape* created = createCollisionShape(name);
    if (!created)
        return nullptr;
    // On a compound Bullet passes the scaling on to the children it already has, both their size
    // and their offset. An empty compound just records it, which setScale later relies on to find
    // the change.
    created->setLocalScaling(toBullet(shapeScale));
    // Only a compound read from a shape file has children yet: nothing else deletes them.
    if (created->isCompound())
    {
        btCompoundShape* compound = static_cast<btCompoundShape*>(created);
        for (int index = 0; index < compound->getNumChildShapes(); ++index)
            fileChildShapes.push_back(compound->getChildShape(index));
    }
    return created;
}

void PhysicalObjectWithoutGraphics::buildBody()
{
    destroyBody();
    friction = 0.5f;
    restitution = 0.2f;
    if (!collisionModelFileName.empty())
    {
        // The mass grows with the largest axis: a mass of 4 at scale (1, 3, 2) becomes 12.
        // saveData divides by the same factor.
        mass *= std::max(scale.x, std::max(scale.y, scale.z));
        shape = createShape(collisionModelFileName, scale);
        if (!shape)
        {
            // A compound of one component stands for that component's model.
            const bool single = collisionModelFileName == "COMPOUND" && collisionComponents.size() == 1;
            const std::string& model = single ? collisionComponents[0]->collisionModelFileName : collisionModelFileName;
            logReadLine("Physics-only object: no collision shape for the model \"" + model + "\"; it has no body", 1);
        }
    }
    if (shape)
    {
        // With exactly one component, createShape has already returned that component's shape as
        // the whole body's shape, so there is nothing to assemble.
        if (collisionModelFileName == "COMPOUND" && collisionComponents.size() != 1)
        {
            btCompoundShape* compound = static_cast<btCompoundShape*>(shape);
            for (CollisionComponent* component : collisionComponents)
            {
                // Each child carries the full object scale itself, because the compound was scaled
                // while still empty and does not rescale children added later.
                component->shape = createShape(component->collisionModelFileName, scale * component->scale);
                // Stored scaled; a rebuild starts again from the file's (unscaled) position.
                component->localPosition = unscaled(component->localPosition) * scale;
                component->updateTransform();
                if (component->shape)
                    compound->addChildShape(component->localTransform, component->shape);
                else
                    logReadLine("Physics-only object: no collision shape for the component model \"" +
                                component->collisionModelFileName + "\"; the compound goes without it",
                            1);
            }
            // Remembers which scale the stored positions carry. It is kept apart from scale
            // because setScale changes that one without touching the component positions. A
            // position of 2 built at scale 2 is stored as 4; a rebuild at scale 3 divides it back
            // to 2 and stores 6.
            positionScale = scale;
        }
        // Comes after the children are added, because Bullet works out a compound's inertia from
        // the box around all of them.
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        motionState = new PhysicsOnlyMotionState(this);
        body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, motionState, shape, inertia));
        body->setFriction(friction);
        body->setRestitution(restitution);
        body->setDamping(0.0f, 0.0f);
        body->setLinearFactor(btVector3(1, 1, 1));
        body->setAngularFactor(btVector3(1, 1, 1));
        // Entering the world would otherwise overwrite the body's own gravity with the world's.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The forced state also makes wake ineffective, so methods that wake the body can't start
        // it before enableSimulation is called.
        body->forceActivationState(DISABLE_SIMULATION);
        body->setCollisionFlags(body->getCollisionFlags() | noContactResponse);
        stop();
    }
    setPosition(position);
    setOrientation(orientation);
}

// Without the data section everything stays as it was. The component list is replaced only when
// the model is a compound; for other models the old list is kept.
void PhysicalObjectWithoutGraphics::loadData(const XmlElement* element)
{
    const XmlElement* data = element ? element->firstChildElement("PhysicalObjectWithoutGraphicsData") : nullptr;
    if (!data)
        return;
    data->queryStringAttribute("CollisionModelFileName", &collisionModelFileName);
    data->queryIntAttribute("ObjectMaterial", &material);
    data->queryFloatAttribute("ObjectMass", &mass, -PhysicalObject::maximumMass, PhysicalObject::maximumMass);
    if (collisionModelFileName == "COMPOUND")
    {
        for (CollisionComponent* component : collisionComponents)
        {
            delete component->shape;
            delete component;
        }
        collisionComponents.clear();
        CollisionComponent::loadList(data, collisionComponents);
        // The positions just read are unscaled, so the scale must go back to one. Otherwise the
        // next build would divide them by the scale of the previous one.
        positionScale = Ogre::Vector3::UNIT_SCALE;
    }
}

// Divides axis by axis by the scale of the last build. An axis with scale zero gives 0, since its
// value can't be recovered: (6, 4, 5) with scale (2, 4, 0) gives (3, 1, 0).
Ogre::Vector3 PhysicalObjectWithoutGraphics::unscaled(const Ogre::Vector3& stored) const
{
    const Ogre::Vector3& s = positionScale;
    return Ogre::Vector3(s.x != 0.0f ? stored.x / s.x : 0.0f, s.y != 0.0f ? stored.y / s.y : 0.0f,
                         s.z != 0.0f ? stored.z / s.z : 0.0f);
}

void PhysicalObjectWithoutGraphics::saveData(XmlElement* parent) const
{
    XmlElement* data = new XmlElement("PhysicalObjectWithoutGraphicsData");
    data->setAttribute("CollisionModelFileName", collisionModelFileName.c_str());
    data->setIntAttribute("ObjectMaterial", material);
    // Takes out the factor buildBody multiplied in, so a mass of 12 at scale (1, 3, 2) is written
    // as 4. A largest scale of zero would divide by zero, so the mass is then written as it is.
    const float largest = std::max(scale.x, std::max(scale.y, scale.z));
    data->setFloatAttribute("ObjectMass", largest != 0.0f ? mass / largest : mass);
    if (collisionModelFileName == "COMPOUND")
    {
        // The body build stored the positions scaled; the file holds them as they are read.
        std::vector<Ogre::Vector3> stored;
        // The method is const, yet it changes the components through their pointers for the length
        // of the save. They are restored by index, so the list must keep its order and length
        // until then.
        for (CollisionComponent* component : collisionComponents)
        {
            stored.push_back(component->localPosition);
            component->localPosition = unscaled(component->localPosition);
        }
        CollisionComponent::saveList(data, collisionComponents);
        for (size_t index = 0; index < stored.size(); ++index)
            collisionComponents[index]->localPosition = stored[index];
    }
    parent->linkEndChild(data);
}

// Only the motion is reset: pose, world membership, flags and gravity stay.
void PhysicalObjectWithoutGraphics::reset()
{
    stop();
}

void PhysicalObjectWithoutGraphics::wake()
{
    if (body)
        body->activate(false);
}

void PhysicalObjectWithoutGraphics::clearForces()
{
    if (body)
        body->clearForces();
}

// Needs no check of its own, as each call does nothing without a body. The body is not woken.
void PhysicalObjectWithoutGraphics::stop()
{
    clearForces();
    setLinearVelocity(btVector3(0, 0, 0));
    setAngularVelocity(btVector3(0, 0, 0));
}

// Works out by hand what a central impulse does: a force of 50 for a step of 0.02 s on a mass of 2
// adds 0.5 to the speed. A body with zero inverse mass doesn't move, and the linear factor can
// shut off single axes.
void PhysicalObjectWithoutGraphics::applyForce(const btVector3& force)
{
    if (!body)
        return;
    wake();
    // Forces change the velocity at once by one logic step's worth.
    body->setLinearVelocity(body->getLinearVelocity() +
                            body->getInvMass() * (body->getLinearFactor() * (force * stepSeconds())));
}

void PhysicalObjectWithoutGraphics::applyForceAtPoint(const btVector3& force, const btVector3& relativePosition)
{
    if (!body)
        return;
    wake();
    body->applyImpulse(force * stepSeconds(), relativePosition);
}

// The world inverse inertia tensor takes the place of the inverse mass, so the same torque can
// spin the body faster about one axis than another. The angular factor is applied last, to the
// resulting change.
void PhysicalObjectWithoutGraphics::applyTorque(const btVector3& torque)
{
    if (!body)
        return;
    wake();
    body->setAngularVelocity(body->getAngularVelocity() +
                             body->getAngularFactor() * (body->getInvInertiaTensorWorld() * (torque * stepSeconds())));
}

void PhysicalObjectWithoutGraphics::applyCentralImpulse(const btVector3& impulse)
{
    if (!body)
        return;
    wake();
    body->applyCentralImpulse(impulse);
}

void PhysicalObjectWithoutGraphics::applyImpulse(const btVector3& impulse, const btVector3& relativePosition)
{
    if (!body)
        return;
    wake();
    body->applyImpulse(impulse, relativePosition);
}

// Like applyTorque but without the step time: the whole amount takes effect at once, whatever the
// step length.
void PhysicalObjectWithoutGraphics::applyTorqueImpulse(const btVector3& torque)
{
    if (!body)
        return;
    wake();
    body->setAngularVelocity(body->getAngularVelocity() +
                             body->getAngularFactor() * (body->getInvInertiaTensorWorld() * torque));
}

// Adds the velocity directly, so heavy and light bodies change alike.
void PhysicalObjectWithoutGraphics::addLinearVelocity(const btVector3& velocity)
{
    if (!body)
        return;
    wake();
    body->setLinearVelocity(body->getLinearVelocity() + velocity);
}

void PhysicalObjectWithoutGraphics::addAngularVelocity(const btVector3& velocity)
{
    if (!body)
        return;
    wake();
    body->setAngularVelocity(body->getAngularVelocity() + velocity);
}

// The value survives enableSimulation because buildBody sets BT_DISABLE_WORLD_GRAVITY. A new body
// starts with zero gravity, so it has to be set again after each rebuild.
void PhysicalObjectWithoutGraphics::setGravity(const btVector3& acceleration)
{
    if (body)
        body->setGravity(acceleration);
}

btVector3 PhysicalObjectWithoutGraphics::getLinearVelocity() const
{
    return body ? body->getLinearVelocity() : btVector3(0, 0, 0);
}

btVector3 PhysicalObjectWithoutGraphics::getAngularVelocity() const
{
    return body ? body->getAngularVelocity() : btVector3(0, 0, 0);
}

// Writes the interpolation velocity too, as Bullet predicts the pose between steps from that one.
// The add methods leave it alone.
void PhysicalObjectWithoutGraphics::setLinearVelocity(const btVector3& velocity)
{
    if (!body)
        return;
    body->setLinearVelocity(velocity);
    body->setInterpolationLinearVelocity(velocity);
}

void PhysicalObjectWithoutGraphics::setAngularVelocity(const btVector3& velocity)
{
    if (!body)
        return;
    body->setAngularVelocity(velocity);
    body->setInterpolationAngularVelocity(velocity);
}

// The Ogre forms convert and pass on through the table.
void PhysicalObjectWithoutGraphics::applyForce(const Ogre::Vector3& force)
{
    applyForce(toBullet(force));
}

void PhysicalObjectWithoutGraphics::applyForceAtPoint(const Ogre::Vector3& force, const Ogre::Vector3& relativePosition)
{
    applyForceAtPoint(toBullet(force), toBullet(relativePosition));
}

void PhysicalObjectWithoutGraphics::applyTorque(const Ogre::Vector3& torque)
{
    applyTorque(toBullet(torque));
}

void PhysicalObjectWithoutGraphics::applyCentralImpulse(const Ogre::Vector3& impulse)
{
    applyCentralImpulse(toBullet(impulse));
}

void PhysicalObjectWithoutGraphics::applyImpulse(const Ogre::Vector3& impulse, const Ogre::Vector3& relativePosition)
{
    applyImpulse(toBullet(impulse), toBullet(relativePosition));
}

void PhysicalObjectWithoutGraphics::applyTorqueImpulse(const Ogre::Vector3& torque)
{
    applyTorqueImpulse(toBullet(torque));
}

void PhysicalObjectWithoutGraphics::addLinearVelocity(const Ogre::Vector3& velocity)
{
    addLinearVelocity(toBullet(velocity));
}

void PhysicalObjectWithoutGraphics::addAngularVelocity(const Ogre::Vector3& velocity)
{
    addAngularVelocity(toBullet(velocity));
}

void PhysicalObjectWithoutGraphics::setGravity(const Ogre::Vector3& acceleration)
{
    setGravity(toBullet(acceleration));
}

void PhysicalObjectWithoutGraphics::setLinearVelocity(const Ogre::Vector3& velocity)
{
    setLinearVelocity(toBullet(velocity));
}

void PhysicalObjectWithoutGraphics::setAngularVelocity(const Ogre::Vector3& velocity)
{
    setAngularVelocity(toBullet(velocity));
}

// Keeps the body's rotation and moves only the origin. The interpolation transform is moved along,
// or Bullet would go on predicting from the old place. The stored position is set even without a
// body, and the next build starts from it.
void PhysicalObjectWithoutGraphics::setPositionBullet(const btVector3& p)
{
    if (body)
    {
        btTransform transform = body->getWorldTransform();
        transform.setOrigin(p);
        body->setWorldTransform(transform);
        body->setInterpolationWorldTransform(transform);
    }
    position = toOgre(p);
}

void PhysicalObjectWithoutGraphics::setPosition(const Ogre::Vector3& p)
{
    setPositionBullet(toBullet(p));
}

void PhysicalObjectWithoutGraphics::setOrientationBullet(const btQuaternion& q)
{
    if (body)
    {
        btTransform transform = body->getWorldTransform();
        transform.setRotation(q);
        body->setWorldTransform(transform);
        body->setInterpolationWorldTransform(transform);
    }
    orientation = toOgre(q);
}

void PhysicalObjectWithoutGraphics::setOrientation(const Ogre::Quaternion& q)
{
    setOrientationBullet(toBullet(q));
}

// Takes a copy of the transform first, because both setters write to the body: position and
// rotation then come from the same pose. Through them the body's interpolation transform is also
// set to that pose.
void PhysicalObjectWithoutGraphics::syncFromBody()
{
    if (!body)
        return;
    const btTransform transform = body->getWorldTransform();
    setPositionBullet(transform.getOrigin());
    setOrientationBullet(transform.getRotation());
}

// Without a body nothing changes, not even the stored scale.
void PhysicalObjectWithoutGraphics::setScale(const Ogre::Vector3& s)
{
    if (s == scale || !body)
        return;
    // The change per axis, with 1 where the old scale was zero: from (1, 2, 4) to (2, 2, 2) it is
    // (2, 1, 0.5). Multiplying the shape's present scaling by it keeps a component's own scale,
    // which a plain overwrite would lose.
    const Ogre::Vector3 ratio(scale.x != 0.0f ? s.x / scale.x : 1.0f, scale.y != 0.0f ? s.y / scale.y : 1.0f,
                              scale.z != 0.0f ? s.z / scale.z : 1.0f);
    shape->setLocalScaling(shape->getLocalScaling() * toBullet(ratio));
    // The broadphase still holds the box of the old size, so it is refreshed at once for a body in
    // the world.
    if (isInWorld())
        if (btDiscreteDynamicsWorld* world = physicsWorld())
            world->updateSingleAabb(body);
    // Follows the mean of the three ratios, not the largest axis as in buildBody: with (2, 1, 0.5)
    // a mass of 6 becomes 7.
    mass *= (ratio.x + ratio.y + ratio.z) / 3.0f;
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    body->setMassProps(mass, inertia);
    // setMassProps changes only the inertia in the body's own axes; the world tensor that
    // applyTorque uses has to be brought up to date separately.
    body->updateInertiaTensor();
    scale = s;
}

void PhysicalObjectWithoutGraphics::translate(const Ogre::Vector3& d)
{
    setPosition(position + d);
}

// No body counts as disabled.
bool PhysicalObjectWithoutGraphics::isSimulationDisabled() const
{
    return !body || body->getActivationState() == DISABLE_SIMULATION;
}

// Does nothing without a body or a physics manager. Every object of this class enters with group
// index 0. Contacts stay off if the no-contact flag is set, since flags aren't touched.
void PhysicalObjectWithoutGraphics::enableSimulation(bool alwaysActive)
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    if (!body || !physics)
        return;
    body->forceActivationState(alwaysActive ? DISABLE_DEACTIVATION : WANTS_DEACTIVATION);
    // A body already in the world is not added a second time.
    if (!isInWorld())
        physics->getWorld()->addRigidBody(body, physics->getCollisionGroup(0), physics->getCollisionMask(0));
    // Makes a body in the ready-to-sleep state active; one that was forced always-active is
    // unaffected.
    wake();
}

// The state is forced even when the body is already outside the world, so a later wake can't
// activate it.
void PhysicalObjectWithoutGraphics::disableSimulation()
{
    if (!body)
        return;
    body->forceActivationState(DISABLE_SIMULATION);
    if (isInWorld())
        if (btDiscreteDynamicsWorld* world = physicsWorld())
            world->removeRigidBody(body);
}

// Bullet gives a body its broadphase handle when it enters the world and clears it on removal, so
// the handle alone tells.
bool PhysicalObjectWithoutGraphics::isInWorld() const
{
    return body && body->getBroadphaseHandle() != nullptr;
}

bool PhysicalObjectWithoutGraphics::hasContactResponse() const
{
    return body && (body->getCollisionFlags() & noContactResponse) == 0;
}

// This is what turns contacts on after a build or after deactivate, but it drops all other flags
// too, static and kinematic included. They are cleared before the wake, which Bullet would
// otherwise refuse to a static body.
void PhysicalObjectWithoutGraphics::clearCollisionFlags()
{
    if (!body)
        return;
    body->setCollisionFlags(0);
    wake();
}

void PhysicalObjectWithoutGraphics::setNoContactResponse()
{
    if (!body)
        return;
    body->setCollisionFlags(body->getCollisionFlags() | noContactResponse);
    wake();
}

// The wake inside setNoContactResponse doesn't last, since disableSimulation forces the state
// afterwards. Undoing this takes both enableSimulation and clearCollisionFlags.
void PhysicalObjectWithoutGraphics::deactivate()
{
    if (!body)
        return;
    setNoContactResponse();
    disableSimulation();
}
