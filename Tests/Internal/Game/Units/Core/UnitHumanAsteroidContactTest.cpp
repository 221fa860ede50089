// A player's ship against the bodies of the world with no hand on the controls: an asteroid met
// at cruise and at boost, glancing and head-on, a large rock the ship is pressed along for three
// seconds, and the trial boss's body. Each contact pushes the ship as the solver gives it but
// turns its heading only a little, however many steps it lasts, and its spin is gone within a
// second; a weapon's push in the step the ship touches a rock keeps the spin it gives.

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
#include <functional>

namespace
{
constexpr float degrees = 57.29578f;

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
    // One logic step as the game runs it: the elements first, then the physics; beforePhysics
    // runs between them, as a weapon's or a thruster's push would.
    void step(UnitHuman& ship, const std::function<void()>& beforePhysics = nullptr)
    {
        advance(10);
        ship.update();
        rock->update();
        clock->renderStep = true;
        rock->updateVisuals();
        if (beforePhysics)
            beforePhysics();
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
    // The rock of the given scale held still in a fixed pose at its place, done materialising
    // (its end may set it drifting, one rock in ten).
    void placeRock(UnitHuman& ship, float scale)
    {
        rock->setScale(Ogre::Vector3(scale));
        for (int index = 0; index < 10 && rock->isMaterialising(); ++index)
            step(ship);
        ASSERT_FALSE(rock->isMaterialising()) << "the rock is in place after ten steps";
        holdRock();
    }
    void holdRock()
    {
        rock->setPosition(rockAt);
        rock->setOrientation(Ogre::Quaternion::IDENTITY);
        rock->setLinearVelocity(Ogre::Vector3::ZERO);
        rock->setAngularVelocity(Ogre::Vector3::ZERO);
    }
    // How far to the side of the rock's centre a course along +z still meets it, found by rays.
    float rockEdge()
    {
        const btRigidBody* rockBody = rock->getMainHull()->getBody();
        float edge = 0.0f;
        for (float x = 0.0f; x < 80.0f; x += 0.25f)
        {
            const btVector3 from(rockAt.x + x, rockAt.y, rockAt.z - 100.0f);
            const btVector3 to(rockAt.x + x, rockAt.y, rockAt.z + 100.0f);
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btRigidBody*>(rockBody), rockBody->getCollisionShape(),
                                            rockBody->getWorldTransform(), ray);
            if (ray.hasHit())
                edge = x;
        }
        return edge;
    }

    // What one flight showed: the heading's change 2 s after the last touching step (degrees),
    // the spin 1 s after it, the largest turn of one step, the largest speed change of a touching
    // step, the touching steps, and the spin change of the step given in Flight's shotStep.
    struct Outcome
    {
        float headingChange = -1.0f;
        float spinASecondLater = 0.0f;
        float largestStepTurn = 0.0f;
        float largestSpeedChange = 0.0f;
        float speedAlongCourseAfter = 0.0f;
        int firstContact = -1;
        int lastContact = -1;
        int contactSteps = 0;
        Ogre::Vector3 shotStepSpinChange = Ogre::Vector3::ZERO;
        bool touchedInShotStep = false;
    };
    struct Flight
    {
        Ogre::Vector3 start;
        Ogre::Vector3 velocity;
        // Called before the physics of each step with the step's index.
        std::function<void(int)> push = nullptr;
        int shotStep = -1;
        // The step at which the heading is measured; by default 2 s after the last touching step.
        int measureStep = -1;
    };
    Outcome fly(UnitHuman& ship, const btCollisionObject* partner, const Flight& flight)
    {
        holdRock();
        ship.setPosition(flight.start);
        ship.setOrientation(Ogre::Quaternion::IDENTITY);
        ship.setLinearVelocity(flight.velocity);
        ship.setAngularVelocity(Ogre::Vector3::ZERO);
        step(ship);
        const btCollisionObject* body = ship.getMainHull()->getBody();
        Ogre::Quaternion start;
        ship.getOrientation(start);
        Outcome outcome;
        for (int index = 0; index < 1000; ++index)
        {
            const Ogre::Vector3 spinBefore = ship.getAngularVelocity();
            const Ogre::Vector3 velocityBefore = ship.getLinearVelocity();
            Ogre::Quaternion before;
            ship.getOrientation(before);
            step(ship, [&] {
                if (flight.push)
                    flight.push(index);
            });
            Ogre::Quaternion after;
            ship.getOrientation(after);
            // The rotation between the two poses (a quaternion and its negation are one pose).
            const float w = std::min(1.0f, std::fabs((before.Inverse() * after).w));
            outcome.largestStepTurn = std::max(outcome.largestStepTurn, 2.0f * std::acos(w));
            const bool touches = touching(body, partner);
            if (index == flight.shotStep)
            {
                outcome.shotStepSpinChange = ship.getAngularVelocity() - spinBefore;
                outcome.touchedInShotStep = touches;
            }
            if (touches)
            {
                outcome.largestSpeedChange =
                    std::max(outcome.largestSpeedChange, ship.getLinearVelocity().distance(velocityBefore));
                if (outcome.firstContact < 0)
                    outcome.firstContact = index;
                outcome.lastContact = index;
                ++outcome.contactSteps;
            }
            const int measureStep = flight.measureStep >= 0 ? flight.measureStep : outcome.lastContact + 200;
            if (outcome.lastContact >= 0 && index == measureStep - 100)
                outcome.spinASecondLater = ship.getAngularVelocity().length();
            if (outcome.lastContact >= 0 && index == measureStep)
            {
                ship.getOrientation(after);
                const float cosine = std::clamp(start.zAxis().dotProduct(after.zAxis()), -1.0f, 1.0f);
                outcome.headingChange = std::acos(cosine) * degrees;
                outcome.speedAlongCourseAfter = ship.getLinearVelocity().dotProduct(flight.velocity.normalisedCopy());
                break;
            }
        }
        return outcome;
    }

    std::unique_ptr<Asteroid> rock;
    const Ogre::Vector3 rockAt{0.0f, 0.0f, 2000.0f};
};
}

TEST_F(UnitHumanAsteroidContactTest, AContactTurnsTheHeadingLittleHoweverLongItLastsAndItsSpinIsGoneWithinASecond)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->startInvulnerability(-1.0f); // the boost's head-on crash would end the ship
    ASSERT_TRUE(rock->isBuilt());
    // A rock of scale 20 (its surface 11 to 16 units from its centre); glancing, the ship's centre
    // line passes a unit inside the rock's outline, so that the hull's side brushes it.
    placeRock(*ship, 20.0f);
    if (HasFatalFailure())
        return;
    const float edge = rockEdge();
    ASSERT_GT(edge, 5.0f) << "the rock stands across the ship's course";
    const btCollisionObject* rockBody = rock->getMainHull()->getBody();

    struct Case
    {
        const char* name;
        float speed;          // units per second along +z
        float offset;         // sideways from the rock's centre
        float headingBound;   // degrees, 2 s after the contact
        bool headOn;
    };
    const Case cases[] = {
        {"cruise, head-on", 120.0f, 0.0f, 25.0f, true},
        {"cruise, glancing", 120.0f, edge - 1.0f, 10.0f, false},
        {"boost, head-on", 360.0f, 0.0f, 25.0f, true},
        {"boost, glancing", 360.0f, edge - 1.0f, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome =
            fly(*ship, rockBody, {rockAt + Ogre::Vector3(c.offset, 0.0f, -60.0f), Ogre::Vector3(0.0f, 0.0f, c.speed), nullptr});
        ASSERT_GE(outcome.firstContact, 0) << "the ship met the rock";
        ASSERT_GE(outcome.headingChange, 0.0f) << "the heading was measured";
        EXPECT_LE(outcome.headingChange, c.headingBound);
        EXPECT_LT(outcome.spinASecondLater, 0.1f) << "the spin is gone a second after the contact";
        EXPECT_LE(outcome.largestStepTurn, 0.05f) << "the heading does not jump (3 degrees at most in a step)";
        // The push stays: the rock stops a head-on ship and sends it back, and moves a glancing
        // one aside.
        EXPECT_GT(outcome.largestSpeedChange, c.headOn ? c.speed * 0.5f : 1.0f);
        if (c.headOn)
        {
            EXPECT_LT(outcome.speedAlongCourseAfter, c.speed * 0.5f);
        }
        ::testing::Test::RecordProperty(c.name, std::to_string(outcome.headingChange) + " degrees");
        std::printf("%s: heading changed %.1f degrees 2 s after the contact\n", c.name, outcome.headingChange);
    }
}

TEST_F(UnitHumanAsteroidContactTest, AThreeSecondScrapeAlongALargeRockTurnsTheShipNoMoreThanOneContact)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->startInvulnerability(-1.0f);
    placeRock(*ship, 80.0f);
    if (HasFatalFailure())
        return;
    const float edge = rockEdge();
    ASSERT_GT(edge, 20.0f);
    // The ship slides along the rock's side at 60 units per second, held against it by a push
    // through its centre (no turn of its own) of 300 units per second each second for 3 s.
    btRigidBody* body = ship->getMainHull()->getBody();
    const float mass = 1.0f / body->getInvMass();
    Flight flight{rockAt + Ogre::Vector3(edge - 1.0f, 0.0f, -60.0f), Ogre::Vector3(0.0f, 0.0f, 60.0f), nullptr};
    flight.push = [&](int index) {
        if (index >= 300)
            return;
        Ogre::Vector3 at;
        ship->getPosition(at);
        const Ogre::Vector3 towards = rockAt - at;
        ship->applyImpulse(towards.normalisedCopy() * (mass * 3.0f), Ogre::Vector3::ZERO);
    };
    // Measured 2 s after the press ends (the ship may rest against the rock then).
    flight.measureStep = 500;
    const Outcome outcome = fly(*ship, rock->getMainHull()->getBody(), flight);
    ASSERT_GE(outcome.firstContact, 0) << "the ship met the rock";
    EXPECT_GE(outcome.contactSteps, 200) << "the ship scraped along the rock for most of 3 s";
    ASSERT_GE(outcome.headingChange, 0.0f) << "the heading was measured";
    EXPECT_LE(outcome.headingChange, 10.0f);
    EXPECT_LT(outcome.spinASecondLater, 0.1f);
    EXPECT_LE(outcome.largestStepTurn, 0.05f);
    ::testing::Test::RecordProperty("scrape", std::to_string(outcome.headingChange) + " degrees");
    std::printf("3-s scrape (%d touching steps): heading changed %.1f degrees 2 s after it\n", outcome.contactSteps,
                outcome.headingChange);
}

TEST_F(UnitHumanAsteroidContactTest, AWeaponsPushInTheStepTheShipTouchesARockKeepsItsSpin)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->startInvulnerability(-1.0f);
    placeRock(*ship, 20.0f);
    if (HasFatalFailure())
        return;
    const float edge = rockEdge();
    const btCollisionObject* rockBody = rock->getMainHull()->getBody();
    const Flight glancing{rockAt + Ogre::Vector3(edge - 1.0f, 0.0f, -60.0f), Ogre::Vector3(0.0f, 0.0f, 360.0f),
                          nullptr};
    const Outcome alone = fly(*ship, rockBody, glancing);
    ASSERT_GE(alone.firstContact, 0) << "the ship met the rock";
    // The same flight with a shot's push at the ship's nose, across it, in the step the rock is
    // first touched, applied as the weapons apply theirs (an impulse at a lever).
    btRigidBody* body = ship->getMainHull()->getBody();
    const float mass = 1.0f / body->getInvMass();
    const Ogre::Vector3 lever(0.0f, 0.0f, 2.0f);
    const Ogre::Vector3 impulse(0.0f, mass * 20.0f, 0.0f);
    Ogre::Vector3 shotSpin;
    Flight shot = glancing;
    shot.shotStep = alone.firstContact;
    shot.push = [&](int index) {
        if (index != alone.firstContact)
            return;
        Ogre::Quaternion orientation;
        ship->getOrientation(orientation);
        const Ogre::Vector3 arm = orientation * lever;
        const Ogre::Vector3 torque = arm.crossProduct(impulse);
        const btVector3 spin = body->getInvInertiaTensorWorld() * btVector3(torque.x, torque.y, torque.z);
        shotSpin = Ogre::Vector3(spin.x(), spin.y(), spin.z());
        ship->applyImpulse(impulse, arm);
    };
    const Outcome withShot = fly(*ship, rockBody, shot);
    ASSERT_TRUE(withShot.touchedInShotStep) << "the shot came in the step the rock was touched";
    ASSERT_GT(shotSpin.length(), 3.0f * UnitHuman::getContactSpinLimit()) << "the shot's spin is well above a contact's";
    // What the shot added to the step's spin change is its own spin, give or take what the rock
    // may give in a step (the contact's whole allowance, once for each flight) and what the
    // hull's own loss of spin takes in the step.
    const Outcome again = fly(*ship, rockBody, Flight{glancing.start, glancing.velocity, nullptr, alone.firstContact});
    const Ogre::Vector3 added = withShot.shotStepSpinChange - again.shotStepSpinChange;
    // The hull loses 5 % of its spin a second (3 % in a step).
    EXPECT_LE(added.distance(shotSpin), 0.05f * shotSpin.length() + 2.0f * UnitHuman::getContactSpinLimit())
        << "the shot gave (" << shotSpin << ") and kept (" << added << ")";
}

TEST_F(UnitHumanAsteroidContactTest, RammingTheBossesBodyAtBoostTurnsTheHeadingLittle)
{
    UnitHuman* ship = makeShip();
    ASSERT_NE(ship, nullptr);
    ship->startInvulnerability(-1.0f);
    const Ogre::Vector3 bossAt(0.0f, 0.0f, -2000.0f);
    UnitAI* boss = units->createUnit(16, adversary, bossAt, Ogre::Quaternion::IDENTITY, 1.0f, false);
    ASSERT_NE(boss, nullptr);
    boss->setAlpha(1.0f);
    boss->startInvulnerability(-1.0f);
    // Come into the world as the game brings it (its body touches nothing while it materialises).
    if (boss->isMaterialising())
        boss->finishMaterialising();
    const btCollisionObject* bossBody = boss->getMainHull()->getBody();
    ASSERT_NE(bossBody, nullptr);
    struct Case
    {
        const char* name;
        float offset;
    };
    for (const Case& c : {Case{"head-on", 0.0f}})
    {
        SCOPED_TRACE(c.name);
        boss->setPosition(bossAt);
        boss->setOrientation(Ogre::Quaternion::IDENTITY);
        boss->setLinearVelocity(Ogre::Vector3::ZERO);
        boss->setAngularVelocity(Ogre::Vector3::ZERO);
        const Outcome outcome =
            fly(*ship, bossBody,
                {bossAt + Ogre::Vector3(c.offset, 0.0f, -60.0f), Ogre::Vector3(0.0f, 0.0f, 360.0f), nullptr});
        ASSERT_GE(outcome.firstContact, 0) << "the ship met the boss";
        ASSERT_GE(outcome.headingChange, 0.0f) << "the heading was measured";
        EXPECT_LE(outcome.headingChange, 25.0f);
        EXPECT_LT(outcome.spinASecondLater, 0.1f);
        EXPECT_GT(outcome.largestSpeedChange, 1.0f);
        std::printf("boss at boost, %s: heading changed %.1f degrees 2 s after the contact\n", c.name,
                    outcome.headingChange);
    }
}
