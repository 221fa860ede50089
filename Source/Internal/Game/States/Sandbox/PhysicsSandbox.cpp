/*
 * Keeps a few rigid bodies swinging around fixed points and marks where a ray from the ship meets
 * one of them. The constructor builds one body per plan, and they all share one owner element that
 * counts their contacts. Each logic step first gives every body its spring impulse and then casts
 * the ray, which accepts a hit only if the struck element is that shared owner.
 */
#include "Game/States/Sandbox/PhysicsSandbox.h"

#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/BulletConversions.h"
#include "GameEngine/Physics/PhysicalObject.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

namespace
{
constexpr float rayLength = 40.0f;
// Far below critical damping (2 * sqrt(1.5) is about 2.45), so a body swings instead of creeping
// home. A push of 3 units a second carries it at most 3 / sqrt(1.5), about 2.4 units, from home.
constexpr float springStiffness = 1.5f; // per second squared
constexpr float springDamping = 0.3f;   // per second

struct BodyPlan
{
    const char* mesh;
    const char* shape;
    int material;
    // Both the starting place and the spring's anchor, so at the start only the push sets a body
    // moving.
    Ogre::Vector3 home;
    Ogre::Vector3 push;
};

// Around the ship's line of sight, pushed towards each other; the ship's ray passes the first.
const BodyPlan plans[] = {
    {"v0.mesh", "hull0.bcs", 1, Ogre::Vector3(0.0f, 0.0f, 11.0f), Ogre::Vector3(0.0f, 0.0f, 0.0f)},
    {"asteroid2.mesh", "asteroid2.obj", 2, Ogre::Vector3(-3.5f, 0.5f, 11.0f), Ogre::Vector3(3.0f, 0.0f, 0.0f)},
    {"debris1.mesh", "block0.bcs", 1, Ogre::Vector3(3.5f, -0.5f, 11.0f), Ogre::Vector3(-3.0f, 0.0f, 0.0f)},
    {"debris2.mesh", "twin0.bcs", 3, Ogre::Vector3(0.0f, 3.0f, 12.0f), Ogre::Vector3(0.0f, -2.5f, 0.0f)},
};
}

// The element the sandbox bodies belong to: every contact counts.
class PhysicsSandbox::Owner : public Element
{
public:
    Owner() : Element(static_cast<XmlElement*>(nullptr)) {}
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override
    {
        ++contacts;
        return 1;
    }
    int contacts = 0;
};

// A model with a rigid body of a named collision shape, its scene node following the body.
class PhysicsSandbox::Body : public PhysicalObject
{
public:
    Body(const BodyPlan& plan, Owner* owner)
        : PhysicalObject(plan.mesh, Ogre::Vector3::UNIT_SCALE, plan.home, Ogre::Quaternion::IDENTITY, plan.shape, 1.0f),
          owner(owner), home(plan.home)
    {
        material = plan.material;
        setAlpha(1.0f);
        // Without a body the model stays in the list but keeps still, since pull() checks for this
        // too.
        if (!body)
        {
            logLine("Physics sandbox: no body for \"" + std::string(plan.shape) + "\"", 1);
            return;
        }
        body->setRestitution(0.75f);
        enableSimulation(true);
        clearCollisionFlags();
        setLinearVelocity(plan.push);
        setAngularVelocity(btVector3(0.2f, 0.5f, 0.1f));
    }

    // A spring to the home point, damped, one logic step's worth.
    void pull(float seconds)
    {
        if (!body)
            return;
        const btVector3 offset = toBullet(home) - body->getWorldTransform().getOrigin();
        // Impulse is mass times acceleration times time, and dividing by the inverse mass supplies
        // the mass, so it must not be zero. At rest 2 units from home the acceleration is 2 * 1.5
        // = 3, whatever the body weighs.
        body->applyCentralImpulse((offset * springStiffness - body->getLinearVelocity() * springDamping) *
                                  (seconds / body->getInvMass()));
    }

    ContactElement* getOwnerElement() const override { return owner; }

private:
    Owner* owner;
    Ogre::Vector3 home;
};

PhysicsSandbox::PhysicsSandbox(ModelObject* ship) : ship(ship), owner(new Owner())
{
    for (const BodyPlan& plan : plans)
        bodies.emplace_back(new Body(plan, owner.get()));
    marker.reset(new ModelObject("aspisspark1.mesh", Ogre::Vector3(0.6f, 0.6f, 0.6f), nullptr, Ogre::Vector3::ZERO,
                                 Ogre::Quaternion::IDENTITY));
    marker->setAlpha(1.0f);
    marker->setVisible(false);
}

// Defined here because the unique_ptr members need the complete Body and Owner types. The bodies
// are destroyed before the owner they point to, as they are declared after it.
PhysicsSandbox::~PhysicsSandbox() = default;

int PhysicsSandbox::getContactCount() const
{
    return owner->contacts;
}

void PhysicsSandbox::fixedUpdate()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the step is zero long and the springs give no impulse, but the ray is still
    // cast.
    const float seconds = clock ? clock->logicStepSeconds : 0.0f;
    for (auto& body : bodies)
        body->pull(seconds);
    castRay();
}

void PhysicsSandbox::castRay()
{
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    if (!physics || !ship)
        return;
    const Ogre::Vector3 from = ship->getWorldPosition();
    const Ogre::Vector3 to = from + ship->getWorldOrientation() * Ogre::Vector3(0.0f, 0.0f, rayLength);
    Ogre::Vector3 point, normal;
    ContactElement* element = nullptr;
    btCollisionShape* child = nullptr;
    const bool nowHit = physics->rayTest(from, to, point, normal, element, child) && element == owner.get();
    // The marker is moved before it is shown, so it never appears at the place of an earlier hit.
    if (nowHit)
        marker->setNodePosition(point);
    if (nowHit != hit)
        marker->setVisible(nowHit);
    hit = nowHit;
}
