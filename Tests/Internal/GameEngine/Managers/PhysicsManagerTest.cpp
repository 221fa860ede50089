// The physics manager without a window: its world settings and collision groups, the contact
// chain on hand-made manifolds (what the elements are asked, which sound plays and how often),
// contacts found by stepping the world, and the ray test.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "Internal/GameEngine/Managers/Subsystems/Audio/FakeSoundEngine.h"
#include "Internal/GameEngine/Physics/PhysicsTestSupport.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>

using namespace PhysicsTest;

namespace
{
// Runs a real physics manager against a fake sound engine and a clock that the tests set by hand.
// Probes are hung on collision shapes, contacts come from touch() or from stepping the world, and
// the outcome is read from the shared question list and from the sounds the engine recorded. The
// clock is built before both managers and destroyed after them. Bodies made by body() belong to
// the fixture and have to leave the world before the physics manager goes.
class PhysicsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Singleton<GameClock>::create();
        clock = Singleton<GameClock>::instance;
        // This is static state of the class, so it is set before the constructor runs, and
        // TearDown calls restoreDefaultSources() once the manager is gone.
        SoundManager::setSettingsPath("no-such-folder//Sound.xml");
        engine = new FakeAudio::FakeEngine();
        Singleton<SoundManager>::instance = new SoundManager(engine);
        Singleton<PhysicsManager>::create();
        physics = Singleton<PhysicsManager>::instance;
        clock->realMs = 100000;
    }
    void TearDown() override
    {
        // Bullet's world keeps raw pointers, so an object has to be taken out before it is
        // deleted. Only objects that were added to the world have a broadphase handle; bodies used
        // just for hand-made manifolds are skipped.
        for (auto& object : objects)
            if (object->getBroadphaseHandle())
                physics->getWorld()->removeCollisionObject(object.get());
        objects.clear();
        Singleton<PhysicsManager>::destroy();
        // The instance was made with a plain new, so it is deleted here and the pointer cleared by
        // hand. The fake engine goes with it, so the engine field must not be used after this
        // line.
        delete Singleton<SoundManager>::instance;
        Singleton<SoundManager>::instance = nullptr;
        SoundManager::restoreDefaultSources();
        Singleton<GameClock>::destroy();
    }

    // A collision object on a shape that names the probe (null: no game object).
    btCollisionObject* body(btCollisionShape* shape, ProbeObject* probe)
    {
        // The link to the game object sits on the shape and not on the collision object, so
        // passing one shape to a second call rebinds it for both bodies. Children of a compound
        // are not touched here and need their own pointer.
        shape->setUserPointer(probe);
        // The list holds pointers, so the raw pointer returned stays valid when later calls make
        // the list grow.
        objects.emplace_back(new btCollisionObject());
        objects.back()->setCollisionShape(shape);
        return objects.back().get();
    }

    // World positions of one contact on both bodies, with the child shape index on a (index0) and
    // on b (index1).
    struct Point
    {
        btVector3 onA, onB;
        int index0, index1;
    };

    // One manifold between a and b holding the points, processed as an internal tick does.
    void touch(btCollisionObject* a, btCollisionObject* b, const std::vector<Point>& points)
    {
        btDispatcher* dispatcher = physics->getWorld()->getDispatcher();
        // The dispatcher registers the manifold in its own list, which is how processContacts can
        // find it through the world. It is released at the end; otherwise the next touch() would
        // report this contact again.
        btPersistentManifold* manifold = dispatcher->getNewManifold(a, b);
        for (const Point& p : points)
        {
            // The constructor fills the local points, the normal and the distance (negative means
            // 0.01 of penetration). World positions and child indices are separate members and are
            // set below. A Bullet manifold keeps at most four points, so a longer list would
            // replace earlier ones.
            btManifoldPoint point(p.onA, p.onB, btVector3(0, 1, 0), -0.01f);
            point.m_positionWorldOnA = p.onA;
            point.m_positionWorldOnB = p.onB;
            point.m_index0 = p.index0;
            point.m_index1 = p.index1;
            manifold->addManifoldPoint(point);
        }
        physics->processContacts(physics->getWorld());
        dispatcher->releaseManifold(manifold);
    }
    void touch(btCollisionObject* a, btCollisionObject* b)
    {
        touch(a, b, {{btVector3(0, 0, 0), btVector3(0, 0, 0), 0, 0}});
    }

    // Sound ids played so far, in order.
    std::vector<int> played() const
    {
        // The fake sounds carry a source name and no id, so the id is found by comparing that name
        // with the path of each known sound. Two ids sharing one path would both be listed.
        std::vector<int> ids;
        for (const auto& sound : engine->sounds)
            for (int id = 0; id < SoundManager::soundCount; ++id)
                if (Singleton<SoundManager>::instance->getSoundPath(id) == sound->source->name)
                    ids.push_back(id);
        return ids;
    }

    GameClock* clock = nullptr;
    PhysicsManager* physics = nullptr;
    FakeAudio::FakeEngine* engine = nullptr; // owned by the sound manager
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Elements built on this list write to it by reference, so the entries of several elements
    // stand in the order in which they were asked.
    std::vector<Question> questions;
};
}

TEST_F(PhysicsManagerTest, WorldIsSpaceWithTheSolverSettingsOfTheGame)
{
    btSoftRigidDynamicsWorld* world = physics->getWorld();
    EXPECT_EQ(world->getGravity(), btVector3(0, 0, 0));
    const btContactSolverInfo& solver = world->getSolverInfo();
    EXPECT_EQ(solver.m_numIterations, 4);
    EXPECT_EQ(solver.m_solverMode, 416);
    EXPECT_TRUE(solver.m_splitImpulse);
    EXPECT_EQ(solver.m_splitImpulsePenetrationThreshold, 0.0f);
    // Soft bodies take gravity from this record and not from the world's own vector, so it has to
    // be zeroed separately.
    btSoftBodyWorldInfo& info = *physics->getSoftBodyWorldInfo();
    EXPECT_EQ(info.m_gravity, btVector3(0, 0, 0));
    EXPECT_EQ(info.air_density, 0.0f);
    EXPECT_EQ(info.water_density, 0.0f);
    EXPECT_EQ(info.m_sparsesdf.cells.size(), 2383);
    EXPECT_EQ(info.m_sparsesdf.m_clampCells, 262144);
    EXPECT_EQ(physics->getDebugMode(), 0);
}

// Group i is bit i - 1 with the mask of its row; two groups meet exactly when each one's bit is
// in the other's mask, and that relation is symmetric.
TEST_F(PhysicsManagerTest, FourteenCollisionGroupsAndTheirMasks)
{
    // The index is the group number. Row 8, for example, is 0x0003: bits 0 and 1, so group 8 meets
    // groups 1 and 2 only.
    const short masks[14] = {0,      0x1fff, 0x0fff, 0x1f7f, 0x1f7f, 0x050f, 0x050f,
                             0x1f0f, 0x0003, 0x1f7f, 0x154f, 0x1f7f, 0x154f, 0x1f4d};
    EXPECT_EQ(physics->getCollisionGroup(0), 0);
    for (int i = 0; i < 14; ++i)
    {
        // Group 0 has no bit, and the formula would shift by -1 for it, which is undefined.
        if (i > 0)
        {
            EXPECT_EQ(physics->getCollisionGroup(i), 1 << (i - 1)) << i;
        }
        EXPECT_EQ(physics->getCollisionMask(i), masks[i]) << i;
    }
    auto meet = [&](int a, int b) {
        return (physics->getCollisionGroup(a) & physics->getCollisionMask(b)) != 0 &&
               (physics->getCollisionGroup(b) & physics->getCollisionMask(a)) != 0;
    };
    for (int a = 0; a < 14; ++a)
        for (int b = 0; b < 14; ++b)
            EXPECT_EQ((physics->getCollisionGroup(a) & physics->getCollisionMask(b)) != 0,
                      (physics->getCollisionGroup(b) & physics->getCollisionMask(a)) != 0)
                << a << " " << b;
    EXPECT_FALSE(meet(8, 4)) << "items never touch projectiles";
    EXPECT_FALSE(meet(2, 13)) << "the player's unit never touches AI units of group 13";
    // Rows 10 and 12 share the mask 0x154f, which holds the bits of groups 1 to 4, 7, 9, 11 and
    // 13. Neither 10 nor 12 is among them, so these groups meet neither each other nor themselves.
    EXPECT_FALSE(meet(10, 12));
    EXPECT_FALSE(meet(12, 12));
    for (int b = 0; b < 14; ++b)
        EXPECT_FALSE(meet(0, b)) << "physics-only bodies touch nothing";
    // An index past either end of the table gives 0, which meets nothing.
    EXPECT_EQ(physics->getCollisionGroup(14), 0);
    EXPECT_EQ(physics->getCollisionMask(-1), 0);
}

// A manifold of three points makes one notification at the mean of the midpoints, with the child
// shapes that the last point names; both elements are asked with that point.
TEST_F(PhysicsManagerTest, OneNotificationPerManifoldWithTheLastPointsChildren)
{
    RecordingElement elementA(questions), elementB(questions);
    ProbeObject a(1, Ogre::Vector3::ZERO, &elementA), b(1, Ogre::Vector3::ZERO, &elementB);
    btBoxShape left(btVector3(1, 1, 1)), right(btVector3(1, 1, 1)), single(btVector3(1, 1, 1));
    btCompoundShape compound;
    compound.addChildShape(btTransform::getIdentity(), &left);
    compound.addChildShape(btTransform::getIdentity(), &right);
    // body() names only the compound, so the children get the same game object here.
    left.setUserPointer(&a);
    right.setUserPointer(&a);
    btCollisionObject* bodyA = body(&compound, &a);
    btCollisionObject* bodyB = body(&single, &b);

    touch(bodyA, bodyB,
          {{btVector3(0, 0, 0), btVector3(2, 0, 0), 0, 0},
           {btVector3(0, 3, 0), btVector3(0, 3, 0), 0, 0},
           {btVector3(0, 0, 6), btVector3(0, 0, 0), 1, 0}});
    ASSERT_EQ(questions.size(), 2u);
    // The midpoints are (1, 0, 0), (0, 3, 0) and (0, 0, 3); their sum divided by three is (1/3, 1,
    // 1).
    const Ogre::Vector3 mean((1.0f + 0.0f + 0.0f) / 3.0f, 1.0f, 1.0f);
    EXPECT_TRUE(questions[0].point.positionEquals(mean, 1e-5f)) << questions[0].point;
    EXPECT_EQ(questions[0].asked, &elementA);
    EXPECT_EQ(questions[0].ownPart, &right) << "the child of the manifold's last point";
    EXPECT_EQ(questions[0].other, &elementB);
    // This shape is not a compound, so the shape itself is reported as the part.
    EXPECT_EQ(questions[0].otherPart, &single);
    EXPECT_EQ(questions[1].asked, &elementB);
    EXPECT_EQ(questions[1].otherPart, &right);
    EXPECT_EQ(a.syncs, 1) << "the game objects' nodes follow their bodies first";
    EXPECT_EQ(b.syncs, 1);
    EXPECT_EQ(played(), std::vector<int>{116});
}

// Who is asked and whether the contact sounds, by the elements' answers.
TEST_F(PhysicsManagerTest, ElementsAreAskedAndTheirAnswersDecideTheSound)
{
    struct Case
    {
        const char* name;
        bool elementA, elementB, sameElement;
        // Only the lowest bit counts: 3 & 1 is 1 and accepts, while 2 & 1 is 0 and refuses
        // although the answer is not zero. With sameElement set, answerB is unused, because the
        // first element stands on both sides.
        int answerA, answerB;
        size_t questions;
        bool sounds;
    };
    const Case cases[] = {
        {"both accept", true, true, false, 1, 1, 2, true},
        {"bit 0 decides", true, true, false, 3, 1, 2, true},
        {"the first refuses, the second is still asked", true, true, false, 0, 1, 2, false},
        {"the second refuses", true, true, false, 1, 2, 2, false},
        {"one element touching itself is asked once", true, true, true, 1, 1, 1, true},
        {"one element refusing itself", true, true, true, 0, 0, 1, false},
        {"without an element nobody is asked", true, false, false, 0, 0, 0, true},
        {"no elements at all", false, false, false, 0, 0, 0, true},
    };
    for (const Case& c : cases)
    {
        questions.clear();
        engine->sounds.clear();
        // The cases all use material 2 on both sides and so the same sound id. One second takes
        // each case past the 75 ms pause; without it a silent case could not be told from a paced
        // one.
        clock->realMs += 1000;
        RecordingElement first(questions, c.answerA), second(questions, c.answerB);
        ContactElement* ownerA = c.elementA ? &first : nullptr;
        ContactElement* ownerB = c.elementB ? (c.sameElement ? &first : &second) : nullptr;
        ProbeObject a(2, Ogre::Vector3::ZERO, ownerA), b(2, Ogre::Vector3::ZERO, ownerB);
        btSphereShape shapeA(1), shapeB(1);
        touch(body(&shapeA, &a), body(&shapeB, &b));
        EXPECT_EQ(questions.size(), c.questions) << c.name;
        EXPECT_EQ(played().size(), c.sounds ? 1u : 0u) << c.name;
    }
}

// Elements are asked through the top of their owner chain.
TEST_F(PhysicsManagerTest, TheRootOwnerIsAsked)
{
    // The probe names the part, yet the part must not appear in the list: its owner stands in for
    // it both as the one asked and as the other side.
    RecordingElement root(questions), part(questions, 1, &root), other(questions);
    ProbeObject a(1, Ogre::Vector3::ZERO, &part), b(1, Ogre::Vector3::ZERO, &other);
    btSphereShape shapeA(1), shapeB(1);
    touch(body(&shapeA, &a), body(&shapeB, &b));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].asked, &root);
    EXPECT_EQ(questions[1].other, &root);
}

TEST_F(PhysicsManagerTest, MaterialPairsChooseTheSound)
{
    const struct
    {
        // An id of -1 means the pair is silent. Materials 4 and 5 sound like material 1 in the
        // rows here: 4 with 5 gives 116 as 1 with 1 does, and 2 with 4 gives 118 as 1 with 2 does.
        int a, b, id;
    } pairs[] = {{1, 1, 116}, {4, 5, 116}, {5, 1, 116}, {1, 2, 118}, {2, 4, 118}, {2, 2, 115}, {1, 3, 120},
                 {3, 5, 120}, {3, 2, 119}, {2, 3, 119}, {3, 3, -1},  {0, 1, -1},  {2, 0, -1},  {6, 2, -1}};
    for (const auto& pair : pairs)
    {
        engine->sounds.clear();
        clock->realMs += 1000;
        ProbeObject a(pair.a, Ogre::Vector3::ZERO), b(pair.b, Ogre::Vector3::ZERO);
        btSphereShape shapeA(1), shapeB(1);
        touch(body(&shapeA, &a), body(&shapeB, &b));
        EXPECT_EQ(played(), pair.id < 0 ? std::vector<int>{} : std::vector<int>{pair.id}) << pair.a << " " << pair.b;
        EXPECT_EQ(PhysicsManager::contactSoundId(pair.b, pair.a), pair.id) << "symmetric";
    }
}

// The faster body's velocity minus the other's, whichever is body 0; intensity 0.0025 |dv|^2 up
// to 1 (the sound's volume is the effects factor 0.3 times the intensity).
TEST_F(PhysicsManagerTest, RelativeVelocityComesFromTheFasterBody)
{
    const struct
    {
        // In the second case body 1 is faster, so dv is B minus A, (5, 0, 0), and not (-5, 0, 0).
        // The third has |dv|^2 = 100 + 1 = 101, times 0.0025 = 0.2525. The fourth reaches 1
        // exactly (400 * 0.0025), and the fifth would be 4 and is capped.
        Ogre::Vector3 velocityA, velocityB, dv;
        float intensity;
    } cases[] = {
        {Ogre::Vector3(5, 0, 0), Ogre::Vector3::ZERO, Ogre::Vector3(5, 0, 0), 0.0625f},
        {Ogre::Vector3::ZERO, Ogre::Vector3(5, 0, 0), Ogre::Vector3(5, 0, 0), 0.0625f},
        {Ogre::Vector3(0, 10, 0), Ogre::Vector3(0, 0, 1), Ogre::Vector3(0, 10, -1), 0.2525f},
        {Ogre::Vector3(-20, 0, 0), Ogre::Vector3::ZERO, Ogre::Vector3(-20, 0, 0), 1.0f},
        {Ogre::Vector3(0, 0, 40), Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, 40), 1.0f},
    };
    for (const auto& c : cases)
    {
        engine->sounds.clear();
        clock->realMs += 1000;
        ProbeObject a(1, c.velocityA), b(2, c.velocityB);
        btSphereShape shapeA(1), shapeB(1);
        touch(body(&shapeA, &a), body(&shapeB, &b));
        ASSERT_EQ(engine->sounds.size(), 1u);
        const FakeAudio::FakeSound& sound = *engine->last();
        // The sound holds its velocity in the listener's frame, so the expected value goes through
        // the same conversion.
        const Ogre::Vector3 heard = Singleton<SoundManager>::instance->toListenerVelocity(c.dv);
        EXPECT_TRUE(Ogre::Vector3(sound.velocity.x, sound.velocity.y, sound.velocity.z).positionEquals(heard, 1e-5f))
            << c.dv;
        EXPECT_NEAR(sound.volume, 0.3f * c.intensity, 1e-6f);
    }
}

// One sound id plays at most once per 0.075 s of real time; other ids are paced on their own.
TEST_F(PhysicsManagerTest, ContactSoundsArePacedPerSoundIdOnRealTime)
{
    ProbeObject metal(1, Ogre::Vector3::ZERO), stone(2, Ogre::Vector3::ZERO);
    btSphereShape shapeA(1), shapeB(1), shapeC(1), shapeD(1);
    btCollisionObject* metalBody = body(&shapeA, &metal);
    btCollisionObject* otherMetal = body(&shapeB, &metal);
    btCollisionObject* stoneBody = body(&shapeC, &stone);
    btCollisionObject* otherStone = body(&shapeD, &stone);
    const struct
    {
        // Added to the time of the step before, so the steps fall at 0, 40, 40, 75, 76 and 76 ms.
        // The refused attempts at 40 and 75 ms do not restart the pause; if they did, the sound at
        // 76 ms would be missing.
        uint32_t advanceMs;
        btCollisionObject *a, *b;
        std::vector<int> expected;
    } steps[] = {
        {0, metalBody, otherMetal, {116}},
        {40, metalBody, otherMetal, {}},
        {0, stoneBody, otherStone, {115}},
        {35, metalBody, otherMetal, {}}, // 75 ms after the first: not more than the pause
        {1, metalBody, otherMetal, {116}},
        {0, metalBody, otherMetal, {}},
    };
    for (const auto& step : steps)
    {
        engine->sounds.clear();
        clock->realMs += step.advanceMs;
        touch(step.a, step.b);
        EXPECT_EQ(played(), step.expected) << clock->realMs;
    }
}

// The world's internal tick runs the chain: two bodies pushed into each other are reported while
// they touch, and the physics time follows the game clock.
TEST_F(PhysicsManagerTest, SteppingTheWorldReportsTouchingBodies)
{
    RecordingElement elementA(questions), elementB(questions);
    ProbeObject a(2, Ogre::Vector3::ZERO, &elementA), b(2, Ogre::Vector3::ZERO, &elementB);
    btSphereShape shapeA(1), shapeB(1);
    shapeA.setUserPointer(&a);
    shapeB.setUserPointer(&b);
    btRigidBody bodyA(1.0f, nullptr, &shapeA), bodyB(1.0f, nullptr, &shapeB);
    // The spheres have radius 1 and centres 3 apart, so the gap is 1. It closes at 4 per second
    // and they meet at x = 0 after 0.25 s, within the 0.3 s stepped below.
    bodyA.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-1.5f, 0, 0)));
    bodyB.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1.5f, 0, 0)));
    bodyA.setLinearVelocity(btVector3(2, 0, 0));
    bodyB.setLinearVelocity(btVector3(-2, 0, 0));
    btSoftRigidDynamicsWorld* world = physics->getWorld();
    world->addRigidBody(&bodyA, physics->getCollisionGroup(1), physics->getCollisionMask(1));
    world->addRigidBody(&bodyB, physics->getCollisionGroup(1), physics->getCollisionMask(1));
    clock->gameMs = 1234;
    for (int step = 0; step < 30; ++step)
        physics->stepSimulation(0.01f);
    // These bodies are locals that TearDown does not know. They are removed before the first
    // ASSERT, which returns from the test on failure and would otherwise leave the world pointing
    // at destroyed bodies.
    world->removeRigidBody(&bodyA);
    world->removeRigidBody(&bodyB);
    ASSERT_FALSE(questions.empty());
    EXPECT_NEAR(questions[0].point.x, 0.0f, 0.05f);
    EXPECT_EQ(questions[0].ownPart, &shapeA);
    EXPECT_EQ(played().front(), 115);
    EXPECT_EQ(physics->time, 1234u);
}

// Group 7 casts; a compound's child is named; bodies the ray's mask leaves out and misses.
TEST_F(PhysicsManagerTest, RayTestHitsTheClosestBodyAndNamesItsChild)
{
    RecordingElement element(questions);
    ProbeObject probe(1, Ogre::Vector3::ZERO, &element);
    btBoxShape left(btVector3(0.5f, 0.5f, 0.5f)), right(btVector3(0.5f, 0.5f, 0.5f));
    btCompoundShape compound;
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-2, 0, 0)), &left);
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(2, 0, 0)), &right);
    btCollisionObject* target = body(&compound, &probe);
    btBoxShape itemShape(btVector3(0.5f, 0.5f, 0.5f)), plainShape(btVector3(0.5f, 0.5f, 0.5f));
    // The item shares the target's probe, so a wrong hit on it would still give the right element;
    // the point and the child tell the two apart.
    btCollisionObject* item = body(&itemShape, &probe);
    item->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(2, 3, 0)));
    btCollisionObject* plain = body(&plainShape, nullptr);
    plain->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 5)));
    btSoftRigidDynamicsWorld* world = physics->getWorld();
    // Adding an object computes its broadphase box from its current transform, so the transforms
    // are set beforehand.
    world->addCollisionObject(target, physics->getCollisionGroup(11), physics->getCollisionMask(11));
    world->addCollisionObject(item, physics->getCollisionGroup(8), physics->getCollisionMask(8));
    world->addCollisionObject(plain, physics->getCollisionGroup(1), physics->getCollisionMask(1));

    Ogre::Vector3 point, normal;
    ContactElement* hitElement = nullptr;
    btCollisionShape* child = nullptr;
    ASSERT_TRUE(physics->rayTest(Ogre::Vector3(2, 10, 0), Ogre::Vector3(2, -10, 0), point, normal, hitElement, child))
        << "the item above is not in the ray's mask";
    // The item spans y 2.5 to 3.5 on the ray's path and would be hit first. Its mask 0x0003 lacks
    // the bit of group 7, so the ray goes on to the top face of the right child at y = 0.5.
    EXPECT_TRUE(point.positionEquals(Ogre::Vector3(2, 0.5f, 0), 1e-4f)) << point;
    EXPECT_TRUE(normal.positionEquals(Ogre::Vector3::UNIT_Y, 1e-4f));
    EXPECT_EQ(hitElement, &element);
    EXPECT_EQ(child, &right);
    EXPECT_EQ(probe.syncs, 1);

    // At x = 0 the ray passes between the compound's children, which begin at -1.5 and 1.5, and
    // meets only the plain box, whose near face is at 5 + 0.5.
    ASSERT_TRUE(physics->rayTest(Ogre::Vector3(0, 0, 10), Ogre::Vector3(0, 0, -1), point, normal, hitElement, child));
    EXPECT_TRUE(point.positionEquals(Ogre::Vector3(0, 0, 5.5f), 1e-4f)) << "a body without a game object: " << point;
    EXPECT_EQ(hitElement, nullptr);
    EXPECT_EQ(child, nullptr);

    EXPECT_FALSE(physics->rayTest(Ogre::Vector3(0, 10, 0), Ogre::Vector3(0, 2, 0), point, normal, hitElement, child));
    // A miss still writes the results: the point becomes the ray's end and the normal points up,
    // replacing the values left by the previous hit.
    EXPECT_EQ(point, Ogre::Vector3(0, 2, 0));
    EXPECT_EQ(normal, Ogre::Vector3::UNIT_Y);
    EXPECT_EQ(hitElement, nullptr);
    EXPECT_EQ(child, nullptr);
}
