// A player's ship against an asteroid at cruise and at boost, glancing and head-on: the contact
// pushes the ship as the solver gives it, but turns it only within the bound the ship's mass and
// inertia give for that push and never faster than the contact limit, so the heading does not
// jump and the spin is gone within a second.

#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidFieldRules.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/Component.h"

#include "Internal/Game/Units/HumanUnitTestSupport.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace
{
class UnitHumanAsteroidContactTest : public HumanUnitTest
{
protected:
    void SetUp() override
    {
        HumanUnitTest::SetUp();
        // Away from the fixture's own unit at the origin: a rock that materialises where something
        // stands vanishes.
        rock = std::make_unique<Asteroid>(AsteroidField::templatePath(0), rockAt, 4000.0f, 3600.0f);
    }
    void TearDown() override
    {
        rock.reset();
        HumanUnitTest::TearDown();
    }
    // One logic step as the game runs it: the elements first, then the physics.
    void step(UnitHuman& ship)
    {
        advance(10);
        ship.update();
        rock->update();
        clock->renderStep = true;
        rock->updateVisuals();
        Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
    }
    // Whether the two bodies touch after the last step.
    static bool touching(const btCollisionObject* a, const btCollisionObject* b)
    {
        btDispatcher* dispatcher = Singleton<PhysicsManager>::instance->getWorld()->getDispatcher();
        for (int index = 0; index < dispatcher->getNumManifolds(); ++index)
        {
            const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(index);
            const bool pair = (manifold->getBody0() == a && manifold->getBody1() == b) ||
                              (manifold->getBody0() == b && manifold->getBody1() == a);
            if (pair && manifold->getNumContacts() > 0)
                return true;
        }
        return false;
    }
    std::unique_ptr<Asteroid> rock;
    const Ogre::Vector3 rockAt{0.0f, 0.0f, 2000.0f};
};
}

TEST_F(UnitHumanAsteroidContactTest, AContactTurnsTheShipOnlyAsItsMassesAllowAndNoFasterThanItsSteeringTakesBack)
{
    // A rock of scale 20 (its surface 11 to 16 units from its centre) held still in a fixed pose,
    // and the ship flying along +z towards it from 60 units off.
    ASSERT_TRUE(rock->isBuilt());
    rock->setScale(Ogre::Vector3(20.0f));
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->startInvulnerability(-1.0f); // the boost's head-on crash would end the ship
    btRigidBody* body = ship->getMainHull()->getBody();
    ASSERT_NE(body, nullptr);
    const float mass = 1.0f / body->getInvMass();
    const btVector3 inertia = body->getLocalInertia();
    const float smallestInertia = std::min({inertia.x(), inertia.y(), inertia.z()});
    btVector3 centre;
    btScalar hullRadius = 0.0f;
    body->getCollisionShape()->getBoundingSphere(centre, hullRadius);
    const float limit = UnitHuman::getContactSpinLimit();

    struct Case
    {
        const char* name;
        float speed;  // units per second
        float offset; // sideways from the rock's centre
    };
    // Glancing: the ship's centre line passes a unit inside the rock's edge, found by rays along
    // the ship's course, so that the hull's side brushes the rock near its outline.
    rock->setOrientation(Ogre::Quaternion::IDENTITY);
    // The rock finishes materialising first: its end may set it drifting (one rock in ten), which
    // would carry it off the ship's course in the middle of a case.
    for (int index = 0; index < 10 && rock->isMaterialising(); ++index)
        step(*ship);
    ASSERT_FALSE(rock->isMaterialising()) << "the rock is in place after ten steps";
    const btRigidBody* rockBody = rock->getMainHull()->getBody();
    ASSERT_NE(rockBody, nullptr);
    float edge = 0.0f;
    for (float x = 0.0f; x < 40.0f; x += 0.25f)
    {
        const btVector3 from(rockAt.x + x, rockAt.y, rockAt.z - 60.0f);
        const btVector3 to(rockAt.x + x, rockAt.y, rockAt.z + 60.0f);
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), const_cast<btRigidBody*>(rockBody),
                                        rockBody->getCollisionShape(), rockBody->getWorldTransform(), ray);
        if (ray.hasHit())
            edge = x;
    }
    ASSERT_GT(edge, 5.0f) << "the rock stands across the ship's course";
    const Case cases[] = {
        {"cruise, head-on", 120.0f, 0.0f},
        {"cruise, glancing", 120.0f, edge - 1.0f},
        {"boost, head-on", 360.0f, 0.0f},
        {"boost, glancing", 360.0f, edge - 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rock->setPosition(rockAt);
        rock->setOrientation(Ogre::Quaternion::IDENTITY);
        rock->setLinearVelocity(Ogre::Vector3::ZERO);
        rock->setAngularVelocity(Ogre::Vector3::ZERO);
        ship->setPosition(rockAt + Ogre::Vector3(c.offset, 0.0f, -60.0f));
        ship->setOrientation(Ogre::Quaternion::IDENTITY);
        ship->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, c.speed));
        ship->setAngularVelocity(Ogre::Vector3::ZERO);
        step(*ship);

        float largestSpinChange = 0.0f;
        float largestSpeedChange = 0.0f;
        float largestStepTurn = 0.0f;
        int lastContactStep = -1;
        for (int index = 0; index < 300; ++index)
        {
            const Ogre::Vector3 spinBefore = ship->getAngularVelocity();
            const Ogre::Vector3 velocityBefore = ship->getLinearVelocity();
            Ogre::Quaternion before;
            ship->getOrientation(before);
            step(*ship);
            Ogre::Quaternion after;
            ship->getOrientation(after);
            const float spinChange = ship->getAngularVelocity().distance(spinBefore);
            const float speedChange = ship->getLinearVelocity().distance(velocityBefore);
            Ogre::Radian turn;
            Ogre::Vector3 axis;
            (before.Inverse() * after).ToAngleAxis(turn, axis);
            largestStepTurn = std::max(largestStepTurn, std::fabs(turn.valueRadians()));
            // The bound of the masses: an impulse J along the contact normal n at the lever r
            // changes the speed by J / m and the spin by I^-1 (r x n) J, so the spin changes by
            // at most m x speed change x |r| / (smallest inertia), |r| within the hull's sphere.
            EXPECT_LE(spinChange, mass * speedChange * hullRadius / smallestInertia + 0.05f) << "step " << index;
            EXPECT_LE(spinChange, limit + 0.05f) << "step " << index;
            largestSpinChange = std::max(largestSpinChange, spinChange);
            if (touching(body, rockBody))
            {
                largestSpeedChange = std::max(largestSpeedChange, speedChange);
                lastContactStep = index;
            }
        }
        ASSERT_GE(lastContactStep, 0) << "the ship met the rock";
        ASSERT_LT(lastContactStep, 200) << "and left it a second before the run's end";
        EXPECT_GT(largestSpeedChange, 0.0f);
        EXPECT_LE(largestStepTurn, 0.05f) << "the heading does not jump (3 degrees at most in a step)";
        EXPECT_LT(ship->getAngularVelocity().length(), 0.1f) << "the spin is gone a second after the contact";
        ::testing::Test::RecordProperty(c.name, std::to_string(largestSpinChange * 57.29578f) + " degrees per second");
    }
}
