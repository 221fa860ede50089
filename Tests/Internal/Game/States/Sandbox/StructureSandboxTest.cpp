// The test structure of the test levels in the real scene under Xvfb (hulls join only with scene
// nodes): the fixture builds its hulls, links
// and ropes; the show opens vital layer 1 by killing layer 2, finishes the element with the
// layer-1 hull, lets the pieces break apart and puts the structure back in place.

#include "Game/States/Sandbox/StructureSandbox.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/Hull.h"
#include "GameEngine/Physics/Link.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <OgreMath.h>

#include <gtest/gtest.h>

TEST(StructureSandboxTest, LayersOpenTheElementBreaksApartAndComesBackInPlace)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    const GameClock savedClock = clock;
    clock.logicStepSeconds = 0.01f;
    clock.renderStepSeconds = 0.01f;
    clock.renderIdle = true;
    const bool ownQueue = !Singleton<DelayedFunctionQueue>::instance;
    if (ownQueue)
        Singleton<DelayedFunctionQueue>::create();
    Singleton<PhysicsManager>::create();
    Singleton<MarkerRegistry>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    {
        const Ogre::Vector3 place(11.0f, 4.0f, 40.0f);
        StructureSandbox sandbox("..//XML//TestLevels//Structure0.xml", place);
        Structure& structure = *sandbox.getStructure();
        ASSERT_EQ(structure.getHullCount(), 8);
        ASSERT_EQ(structure.getVitalHulls().size(), 3u);
        ASSERT_NE(structure.getLinkSet(), nullptr);
        const std::vector<Link*>& links = structure.getLinkSet()->getLinksByIndex();
        ASSERT_EQ(links.size(), 9u);
        for (const Link* link : links)
            EXPECT_EQ(link->isConnected(), link->getLinkType() != Link::clothType) << link->getHullIndexSecond();
        EXPECT_EQ(structure.getCurrentVitalLayer(), 2);
        EXPECT_TRUE(structure.getMainHull()->getWorldPosition().positionEquals(place, 1e-3f));
        EXPECT_FALSE(structure.getMainHull()->getMarkers().empty());

        VitalHull* last = structure.getHull(7)->asVitalHull();
        const auto run = [&](float seconds) {
            for (int step = 0; step < static_cast<int>(seconds * 100.0f + 0.5f); ++step)
            {
                sandbox.fixedUpdate();
                physics.stepSimulation(0.01f);
                clock.renderStep = true;
                sandbox.update();
            }
        };
        run(7.5f);
        // The arms swing and the main hull turns, but everything holds together.
        EXPECT_EQ(structure.getHull(1)->getParent(), structure.getMainHull());
        EXPECT_TRUE(structure.getMainHull()->getWorldPosition().positionEquals(place, 0.05f));
        EXPECT_NEAR(structure.getMainHull()->getWorldOrientation().getYaw().valueRadians(), 0.35f * 7.5f, 0.05f);
        EXPECT_EQ(structure.getCurrentVitalLayer(), 2);
        run(3.0f); // both layer-2 hulls hit
        EXPECT_FALSE(structure.getHull(5)->isAlive());
        EXPECT_FALSE(structure.getHull(6)->isAlive());
        EXPECT_EQ(structure.getCurrentVitalLayer(), 1);
        EXPECT_TRUE(last->isCoreActive());
        run(2.0f); // wounded: the core beats faster
        EXPECT_LT(last->getLifeRatio(), 1.0f);
        EXPECT_TRUE(last->isAlive());
        run(4.0f); // killed: the element is finished and its links break
        EXPECT_FALSE(last->isAlive());
        EXPECT_EQ(structure.getHull(1)->getParent(), nullptr);
        EXPECT_EQ(sandbox.getRestarts(), 0);
        run(7.0f); // back together in place, alive
        EXPECT_EQ(sandbox.getRestarts(), 1);
        EXPECT_TRUE(last->isAlive());
        EXPECT_EQ(structure.getCurrentVitalLayer(), 2);
        EXPECT_EQ(structure.getHull(1)->getParent(), structure.getMainHull());
        EXPECT_TRUE(structure.getMainHull()->getWorldPosition().positionEquals(place, 0.05f));
    }
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    if (ownQueue)
        Singleton<DelayedFunctionQueue>::destroy();
    clock = savedClock;
}
