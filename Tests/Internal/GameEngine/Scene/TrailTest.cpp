#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Trail.h"
#include "GameEngine/Scene/TrailManager.h"
#include "GameEngine/Scene/TrailPoint.h"
#include "GameEngine/Scene/Scene.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderCapture.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A trail manager and an owner without mesh in the shared window's scene, render thread idle.
class TrailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graphics = GraphicsTestEnvironment::graphics();
        ASSERT_NE(graphics, nullptr);
        clock = Singleton<GameClock>::instance;
        clock->renderIdle = true;
        clock->renderStep = true;
        clock->logicStepSeconds = 0.05f;
        if (!Singleton<DelayedFunctionQueue>::instance)
            Singleton<DelayedFunctionQueue>::create();
        Singleton<TrailManager>::create();
        trails = Singleton<TrailManager>::instance;
        owner = std::make_unique<ModelObject>("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                                              Ogre::Quaternion::IDENTITY);
    }
    void TearDown() override
    {
        if (Singleton<TrailManager>::instance)
            Singleton<TrailManager>::destroy();
        owner.reset();
    }

    void moveOwner(const Ogre::Vector3& position) { owner->setNodePosition(position); }

    GraphicsManager* graphics = nullptr;
    GameClock* clock = nullptr;
    TrailManager* trails = nullptr;
    std::unique_ptr<ModelObject> owner;
};
}

TEST_F(TrailTest, RequestsMapToChainPoolsAndPoolKeysAndReuseReleasedTrailsOfTheSameKey)
{
    const struct
    {
        int kind;
        unsigned points;
        int flag;
        int pool;
    } cases[] = {{1, 20, 0, 0}, {2, 20, 0, 0}, {2, 128, 0, 1}, {1, 20, 3, 2}, {1, 21, 3, 3}, {3, 10, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind * 1000 + c.points);
        Trail* trail = trails->acquireTrail(owner.get(), c.kind, c.points, 40.0f, 2.0f, Ogre::ColourValue::Red,
                                            Ogre::Vector3::ZERO, c.flag);
        EXPECT_EQ(trail->getChainPoolIndex(), c.pool);
        EXPECT_EQ(trail->getPoolKey(), c.kind + 100 * c.pool);
        EXPECT_EQ(trail->getKind(), c.kind);
        EXPECT_EQ(trail->getOwner(), owner.get());
        EXPECT_FALSE(trail->isStarted());
        EXPECT_EQ(trail->getChain(), -1);
        trail->release();
        EXPECT_TRUE(trail->isFree());
        EXPECT_EQ(trails->acquireTrail(owner.get(), c.kind, c.points, 10.0f, 1.0f, Ogre::ColourValue::Blue,
                                       Ogre::Vector3::ZERO, c.flag),
                  trail)
            << "a released trail of the same key is reused";
        trail->release();
    }
    EXPECT_EQ(trails->getActive().size(), 0u);
    EXPECT_EQ(trails->getFree().size(), 6u);

    // A different key never gets a released trail.
    Trail* other = trails->acquireTrail(owner.get(), 2, 20, 40.0f, 2.0f, Ogre::ColourValue::Red,
                                        Ogre::Vector3::ZERO, 3);
    EXPECT_EQ(other->getPoolKey(), 202);
    EXPECT_EQ(trails->getFree().size(), 6u);
}

TEST_F(TrailTest, StepMovesFreeTrailsToTheFreeListWithoutSteppingThem)
{
    Trail* a = trails->acquireTrail(owner.get(), 1, 20, 40, 2, Ogre::ColourValue::White, Ogre::Vector3::ZERO, 0);
    Trail* b = trails->acquireTrail(owner.get(), 1, 20, 40, 2, Ogre::ColourValue::White, Ogre::Vector3::ZERO, 0);
    b->reinitialise(nullptr, 20, 40, 2, Ogre::ColourValue::White, Ogre::Vector3::ZERO); // free, still listed
    moveOwner(Ogre::Vector3(5, 0, 0));
    trails->step();
    ASSERT_EQ(trails->getActive().size(), 1u);
    EXPECT_EQ(trails->getActive()[0].trail, a);
    ASSERT_EQ(trails->getFree().size(), 1u);
    EXPECT_EQ(trails->getFree()[0].trail, b);
    EXPECT_TRUE(a->isStarted());
    EXPECT_FALSE(b->isStarted());
}

TEST_F(TrailTest, EmissionFillsJumpsEvenlyAndAnIdleTrailGivesItsChainBack)
{
    // 20 points over 40 units: spacing 2.
    Trail* trail = trails->acquireTrail(owner.get(), 1, 20, 40, 2, Ogre::ColourValue::White, Ogre::Vector3::ZERO, 0);
    moveOwner(Ogre::Vector3(1, 0, 0));
    trails->step(); // a new ribbon: a width-0 point and two points at the anchor
    ASSERT_TRUE(trail->isStarted());
    ASSERT_NE(trail->getChain(), -1);
    EXPECT_FALSE(graphics->getChainFreeMask(0)[trail->getChain()]);
    const float fade = trail->getFade();
    EXPECT_NEAR(fade, 0.1f, 1e-5f) << "speed 20 x 0.1 x 0.05";
    unsigned head = trail->getHead();
    EXPECT_EQ(trail->getPoint(head)->getPosition(), Ogre::Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(trail->getPoint((head + 2) % 20)->getWidth(), 0.0f);

    // Jump 7 units from the previous point: floor(7 / 2) = 3 points spread evenly, the last at
    // the anchor, and the newest point following the anchor.
    const unsigned before = trail->getHead();
    moveOwner(Ogre::Vector3(8, 0, 0));
    trails->step();
    head = trail->getHead();
    EXPECT_EQ((before + 20 - head) % 20, 3u);
    const float expectedX[] = {1 + 7.0f / 3, 1 + 14.0f / 3, 8};
    for (unsigned s = 0; s < 3; ++s)
        EXPECT_NEAR(trail->getPoint((before + 20 - s) % 20)->getPosition().x, expectedX[s], 1e-4f) << s;
    EXPECT_EQ(trail->getPoint(head)->getPosition(), Ogre::Vector3(8, 0, 0));

    // Render step: elements newest first, 0.15 x s / n above their points without drift.
    trails->refresh();
    const ChainElementList& elements = trail->getElements();
    ASSERT_EQ(elements.size(), 20u);
    for (unsigned s = 0; s < 20; ++s)
    {
        const TrailPoint* point = trail->getPoint((head + s) % 20);
        EXPECT_TRUE(elements[s].position.positionEquals(point->getPosition() + Ogre::Vector3(0, 0.15f * s / 20, 0),
                                                        1e-5f))
            << s;
        EXPECT_NEAR(elements[s].width, 2.0f * std::min(point->getWidth(), 1.0f - s / 20.0f), 1e-5f) << s;
        EXPECT_NEAR(elements[s].texCoord, ((head + s) % 20) / 20.0f, 1e-5f) << s;
    }

    // Resting: fade drops to 0 at once, points shrink by width factor x dt until none is left,
    // and the next render step gives the chain back.
    const int chain = trail->getChain();
    trails->step();
    EXPECT_FLOAT_EQ(trail->getFade(), 0.0f);
    for (int i = 0; i < 200; ++i)
        trails->step();
    for (unsigned i = 0; i < 20; ++i)
        EXPECT_FLOAT_EQ(trail->getPoint(i)->getWidth(), 0.0f);
    trails->refresh();
    EXPECT_FALSE(trail->isStarted());
    EXPECT_EQ(trail->getChain(), -1);
    EXPECT_TRUE(graphics->getChainFreeMask(0)[chain]);

    // Moving again starts a new ribbon with a new chain.
    moveOwner(Ogre::Vector3(9, 0, 0));
    trails->step();
    EXPECT_TRUE(trail->isStarted());
    EXPECT_NE(trail->getChain(), -1);
    trail->release();
    EXPECT_TRUE(graphics->getChainFreeMask(0)[chain]);
}

TEST_F(TrailTest, DriftingPointSlowsDownAndStopsAfterOneOverDamping)
{
    MovingTrailPoint point;
    point.setDamping(0.5f, 0.0f);
    point.set(1.0f, Ogre::Vector3(1, 2, 3), Ogre::Vector3(10, 0, 0), 0.0f);
    EXPECT_EQ(point.getDirection(), Ogre::Vector3::UNIT_X);
    for (int i = 0; i < 20; ++i) // 1 s
        point.update();
    EXPECT_NEAR(point.getPosition().x, 1 + 10 * 1 * (1 - 0.25f), 1e-3f);
    for (int i = 0; i < 40; ++i) // 3 s in all
        point.update();
    EXPECT_NEAR(point.getPosition().x, 11.0f, 1e-3f);
    EXPECT_NEAR(point.getValue(), 2.0f, 1e-5f);
    EXPECT_TRUE(point.getVelocity().positionEquals(Ogre::Vector3::ZERO, 1e-4f));

    MovingTrailPoint undamped;
    undamped.set(1.0f, Ogre::Vector3::ZERO, Ogre::Vector3(0, 4, 0), 0.5f); // a positive age moves at once
    EXPECT_TRUE(undamped.getPosition().positionEquals(Ogre::Vector3(0, 2, 0), 1e-5f));
}

TEST_F(TrailTest, PhysicalPointsEnterTheWorldWithWidthAndLeaveItAtZero)
{
    const bool ownPhysics = !Singleton<PhysicsManager>::instance;
    if (ownPhysics)
        Singleton<PhysicsManager>::create();
    btSoftRigidDynamicsWorld* world = Singleton<PhysicsManager>::instance->getWorld();
    const int objects = world->getNumCollisionObjects();
    {
        PhysicalTrailPoint point;
        point.set(0.5f, Ogre::Vector3(1, 2, 3), Ogre::Vector3(0, 0, 4), 0.0f);
        EXPECT_TRUE(point.isInWorld());
        EXPECT_EQ(world->getNumCollisionObjects(), objects + 1);
        EXPECT_TRUE(point.getPosition().positionEquals(Ogre::Vector3(1, 2, 3), 1e-5f));
        EXPECT_TRUE(point.getVelocity().positionEquals(Ogre::Vector3(0, 0, 4), 1e-5f));
        point.translate(Ogre::Vector3(1, 0, 0));
        EXPECT_TRUE(point.getPosition().positionEquals(Ogre::Vector3(2, 2, 3), 1e-5f));
        point.setWidth(0.0f);
        EXPECT_FALSE(point.isInWorld());
        EXPECT_EQ(world->getNumCollisionObjects(), objects);
        point.setWidth(0.2f);
        EXPECT_EQ(world->getNumCollisionObjects(), objects + 1);
    }
    EXPECT_EQ(world->getNumCollisionObjects(), objects) << "a deleted point leaves the world";
    if (ownPhysics)
        Singleton<PhysicsManager>::destroy();
}

// A physical point flies on its drift through the stepped world: no gravity pulls it down, and
// it passes through a body in its way. Damping slows it down.
TEST_F(TrailTest, PhysicalPointsFlyOnTheirDriftThroughEverythingWithoutFalling)
{
    const bool ownPhysics = !Singleton<PhysicsManager>::instance;
    if (ownPhysics)
        Singleton<PhysicsManager>::create();
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    btSoftRigidDynamicsWorld* world = physics->getWorld();
    const btVector3 savedGravity = world->getGravity();
    world->setGravity(btVector3(0, -10, 0)); // other bodies may fall; trail points never do

    btBoxShape wallShape(btVector3(5, 5, 0.5f));
    btDefaultMotionState wallMotion(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 3)));
    btRigidBody wall(btRigidBody::btRigidBodyConstructionInfo(0.0f, &wallMotion, &wallShape));
    world->addRigidBody(&wall);
    {
        PhysicalTrailPoint point, damped;
        point.set(0.5f, Ogre::Vector3(0, 0, 0), Ogre::Vector3(0, 0, 4), 0.0f);
        damped.set(0.5f, Ogre::Vector3(1, 0, 0), Ogre::Vector3(0, 0, 4), 0.0f);
        damped.setDamping(0.9f, 0.9f);
        for (int step = 0; step < 20; ++step)
            physics->stepSimulation(0.05f); // one second
        EXPECT_TRUE(point.getPosition().positionEquals(Ogre::Vector3(0, 0, 4), 1e-3f)) << point.getPosition();
        EXPECT_TRUE(point.getVelocity().positionEquals(Ogre::Vector3(0, 0, 4), 1e-4f)) << point.getVelocity();
        EXPECT_NEAR(damped.getPosition().y, 0.0f, 1e-4f);
        EXPECT_LT(damped.getPosition().z, 3.0f);
        EXPECT_GT(damped.getPosition().z, 0.5f);

        // Out of the world at width 0 it stays put; back in, it flies again.
        point.setWidth(0.0f);
        physics->stepSimulation(0.5f);
        EXPECT_TRUE(point.getPosition().positionEquals(Ogre::Vector3(0, 0, 4), 1e-3f));
        point.set(0.5f, Ogre::Vector3(0, 0, 0), Ogre::Vector3(2, 0, 0), 0.0f);
        physics->stepSimulation(0.5f);
        EXPECT_TRUE(point.getPosition().positionEquals(Ogre::Vector3(1, 0, 0), 1e-3f)) << point.getPosition();
    }
    world->removeRigidBody(&wall);
    world->setGravity(savedGravity);
    if (ownPhysics)
        Singleton<PhysicsManager>::destroy();
}

TEST_F(TrailTest, ClearDeletesActiveAndFreeTrailsOnceAndGivesTheirChainsBack)
{
    std::vector<Trail*> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(trails->acquireTrail(owner.get(), 1 + i % 2, 20, 40, 2, Ogre::ColourValue::White,
                                            Ogre::Vector3::ZERO, 0));
    moveOwner(Ogre::Vector3(3, 0, 0));
    trails->step(); // every trail holds a chain now
    std::vector<int> chains;
    for (Trail* trail : made)
        chains.push_back(trail->getChain());
    made[1]->release();
    made[4]->release();
    trails->clear();
    EXPECT_TRUE(trails->getActive().empty());
    EXPECT_TRUE(trails->getFree().empty());
    for (int chain : chains)
        EXPECT_TRUE(graphics->getChainFreeMask(0)[chain]) << chain;

    // The manager is usable after a clear, and its destruction deletes what it holds.
    trails->acquireTrail(owner.get(), 2, 20, 40, 2, Ogre::ColourValue::White, Ogre::Vector3::ZERO, 0);
    EXPECT_EQ(trails->getActive().size(), 1u);
}

TEST_F(TrailTest, ModelObjectKeepsItsTrailsAndReleasesThemToTheManager)
{
    owner->addTrail(2, 20, 100.0f, 1.5f, Ogre::ColourValue::White, Ogre::Vector3::ZERO, false);
    owner->addTrail(1, 20, 40.0f, 20.0f, Ogre::ColourValue::White, Ogre::Vector3(0, 0, -1), true);
    ASSERT_NE(owner->getTrails(), nullptr);
    ASSERT_EQ(owner->getTrails()->size(), 2u);
    EXPECT_EQ((*owner->getTrails())[1]->getPoolKey(), 201);
    EXPECT_EQ(trails->getActive().size(), 2u);
    owner->destroyTrails();
    EXPECT_EQ(owner->getTrails(), nullptr);
    EXPECT_TRUE(trails->getActive().empty());
    EXPECT_EQ(trails->getFree().size(), 2u);
}

// Scene nodes change only while the render thread is idle, on render steps; a busy frame lets the
// loop take several logic steps before the next render step. An owner moved once per render
// step, as the spark of the test levels is, must leave the same wide band of the trail's colour
// whether one, two or three logic steps fall between its moves.
TEST_F(TrailTest, OwnerMovedOnRenderStepsLeavesABandOfTheTrailColourWhateverTheLogicStepsBetween)
{
    DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance;
    const Ogre::ColourValue colour(0.4f, 0.8f, 1.0f);
    const Ogre::Vector3 start(-8.0f, 500.0f, 0.0f); // far from anything else in the shared scene
    const float speed = 6.4f;                       // units per second, 2 s of flight
    const Ogre::Vector3 end = start + Ogre::Vector3(speed * 2.0f, 0.0f, 0.0f);
    RenderCapture capture(graphics->getCurrentScene()->getSceneManager(), "TrailCapture");
    capture.viewport->setOverlaysEnabled(false);
    // 48 pixels per unit; the owner ends 1.8 units right of the centre, at x = 407.
    Ogre::SceneNode* eye = capture.sceneManager->getRootSceneNode()->createChildSceneNode();
    eye->attachObject(capture.camera);
    eye->setPosition(end + Ogre::Vector3(-1.8f, 0.0f, 12.0f));

    for (int logicSteps : {1, 2, 3})
    {
        SCOPED_TRACE(logicSteps);
        moveOwner(start);
        owner->addTrail(2, 20, 100.0f, 0.6f, colour, Ogre::Vector3::ZERO, false);
        clock->logicStepSeconds = 0.01f;
        const float renderStepSeconds = 0.01f * static_cast<float>(logicSteps);
        const int renderSteps = static_cast<int>(std::lround(2.0f / renderStepSeconds));
        for (int step = 1; step <= renderSteps; ++step)
        {
            // Render step: the render thread is idle, queued changes run, the chains are
            // rebuilt and the owner moves on.
            clock->renderIdle = true;
            clock->renderStep = true;
            queue->run();
            trails->refresh();
            moveOwner(start + Ogre::Vector3(speed * renderStepSeconds * static_cast<float>(step), 0.0f, 0.0f));
            // The frame is drawn while the logic steps run.
            clock->renderIdle = false;
            clock->renderStep = false;
            for (int i = 0; i < logicSteps; ++i)
                trails->step();
        }
        clock->renderIdle = true;
        clock->renderStep = true;
        queue->run();
        trails->refresh();
        const Trail* trail = (*owner->getTrails())[0];
        EXPECT_GT(trail->getFade(), 0.9f);

        // 0.3 to 1.1 units behind the owner (points are left 5 units apart, so the older part of
        // the ribbon depends on where the last one fell), across the ribbon's 0.6 units (29
        // pixels): the trail's colour at about half strength through the ribbon texture.
        const std::vector<uint8_t> pixels = capture.render();
        int band = 0;
        size_t brightest = (224 * RenderCapture::width + 355) * 4;
        for (unsigned y = 224; y < 256; ++y)
            for (unsigned x = 355; x < 392; ++x)
            {
                const size_t at = (y * RenderCapture::width + x) * 4;
                if (pixels[at + 2] >= 50)
                    ++band;
                if (pixels[at + 2] > pixels[brightest + 2])
                    brightest = at;
            }
        EXPECT_GT(band, 37 * 20);
        const float blue = pixels[brightest + 2];
        EXPECT_GE(blue, 90.0f);
        if (blue > 0.0f)
        {
            EXPECT_NEAR(pixels[brightest + 0] / blue, 0.4f, 0.08f) << "the trail's colour";
            EXPECT_NEAR(pixels[brightest + 1] / blue, 0.8f, 0.08f) << "the trail's colour";
        }

        owner->destroyTrails();
        queue->run();
    }
    eye->detachAllObjects();
    capture.sceneManager->destroySceneNode(eye);
}
