// The asteroid-field corner of the test levels without a window: the field fills, the ship flies
// its loop with the backdrop following it, the timer fires every affector type and debris family
// in turn and kills one asteroid, which scores and asks for units; everything goes with the
// sandbox.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/States/Sandbox/FieldSandbox.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "Game/World/Elements/Element.h"

#include <gtest/gtest.h>

TEST(FieldSandboxTest, TheShipLoopsTheTimerFiresEveryKindAndOneAsteroidDies)
{
    Singleton<GameClock>::create();
    Singleton<PhysicsManager>::create();
    Singleton<MarkerRegistry>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    {
        struct Ship : Element
        {
            Ship() : Element(nullptr, "..//XML//Sandbox//Ship.xml", nullptr, nullptr) {}
            int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
        } ship;
        FieldSandbox sandbox(&ship);
        ASSERT_NE(Singleton<AsteroidManager>::instance, nullptr);
        size_t asteroids = 0;
        for (const auto& pool : Singleton<AsteroidManager>::instance->getPools())
            asteroids += pool.getActive().size();
        EXPECT_EQ(asteroids, 300u);

        // 45 s of play in passes of 10 ms, each a logic and a render step.
        for (int pass = 0; pass < 4500; ++pass)
        {
            clock->gameMs += 10;
            sandbox.fixedUpdate();
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            sandbox.update();
        }
        EXPECT_GE(sandbox.getAffectorsFired(), 14);
        EXPECT_GE(sandbox.getBurstsFired(), 8);
        EXPECT_TRUE(sandbox.hasKilledAsteroid());
        EXPECT_EQ(Singleton<ScoreManager>::instance->hitCount, 1);
        // The backdrop follows the ship, which travels.
        const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
        EXPECT_EQ(backdrop->getFollowedPoint(), sandbox.getShipPosition());
        EXPECT_GT(backdrop->getTravelVelocity().length(), 30.0f);
        EXPECT_LE(sandbox.getShipPosition().length(), 1000.0f); // the loop stays inside the shift distance
        EXPECT_GT(Singleton<AsteroidManager>::instance->getStreamingPasses(), 100);
        Ogre::Vector3 shipPosition;
        ship.getPosition(shipPosition);
        EXPECT_TRUE(shipPosition.positionEquals(sandbox.getShipPosition(), 1e-2f));
    }
    // The sandbox destroys the managers it created.
    EXPECT_EQ(Singleton<AsteroidManager>::instance, nullptr);
    EXPECT_EQ(Singleton<AffectorManager>::instance, nullptr);
    EXPECT_EQ(Singleton<AltarBackdrop>::instance, nullptr);
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    Singleton<GameClock>::destroy();
}
