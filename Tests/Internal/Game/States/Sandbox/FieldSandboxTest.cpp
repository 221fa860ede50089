// The asteroid-field corner of the test levels without a window: the field fills, the ship flies
// its loop with the backdrop following it, the timer fires every affector type and debris family
// in turn and kills one asteroid, which scores and asks for units; everything goes with the
// sandbox. The permanent affectors it places go back to the pool round after round.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/States/Sandbox/FieldSandbox.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "Game/World/Elements/Element.h"

#include "Game/World/Fields/Affector.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A clock on 10 ms logic and render steps, a physics world and the marker registry, as the play
// state gives the sandbox.
class FieldSandboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Singleton<GameClock>::create();
        Singleton<PhysicsManager>::create();
        Singleton<MarkerRegistry>::create();
        clock = Singleton<GameClock>::instance;
        clock->logicStepSeconds = 0.01f;
        clock->renderStepSeconds = 0.01f;
    }
    void TearDown() override
    {
        Singleton<MarkerRegistry>::destroy();
        Singleton<PhysicsManager>::destroy();
        Singleton<GameClock>::destroy();
    }

    GameClock* clock = nullptr;
};
}

TEST_F(FieldSandboxTest, TheShipLoopsTheTimerFiresEveryKindAndOneAsteroidDies)
{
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
}

// Affector types 7 and 8 are permanent: nothing ends them but the show that placed them. Each
// round of the timer places one of each; the show ends each before it places the next, so that
// they fade, go back to the pool and serve the next round instead of piling up (a new one of each
// was built every round, 20 rays and 6 particles each, for as long as the test levels ran).
TEST_F(FieldSandboxTest, PermanentAffectorsAreEndedAndServeTheNextRound)
{
    {
        FieldSandbox sandbox(nullptr);
        AffectorManager* affectors = Singleton<AffectorManager>::instance;
        ASSERT_NE(affectors, nullptr);
        auto built = [affectors](int type) {
            int count = 0;
            for (const auto* list : {&affectors->getPool().getActive(), &affectors->getPool().getFree()})
                for (const auto& entry : *list)
                    count += entry.typeId == type;
            return count;
        };
        auto permanentInPlay = [affectors] {
            int count = 0;
            for (const auto& entry : affectors->getPool().getActive())
                count += entry.object->asAffector() && entry.object->asAffector()->isPermanent();
            return count;
        };
        // Three rounds of the 14 types, one affector every 3 s, in passes of 10 ms.
        int mostInPlay = 0;
        // Twice the game time the three rounds take at most (126 s).
        for (int step = 0; sandbox.getAffectorsFired() < 3 * 14 && step < 2 * 12600; ++step)
        {
            clock->gameMs += 10;
            sandbox.fixedUpdate();
            Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
            sandbox.update();
            mostInPlay = std::max(mostInPlay, permanentInPlay());
        }
        ASSERT_EQ(sandbox.getAffectorsFired(), 3 * 14);
        EXPECT_EQ(built(7), 1);
        EXPECT_EQ(built(8), 1);
        // The one placed last may still fade while the next is placed.
        EXPECT_LE(mostInPlay, 2);
    }
}

// Without the field shown only the world managers are made: no asteroids, no timed effects,
// and the loop ship stays at its start, so that the field's streaming (which follows it) leaves
// the asteroids of the other shows where they were placed.
TEST_F(FieldSandboxTest, WithoutTheFieldOnlyTheManagersAreMadeAndPlacedAsteroidsStay)
{
    {
        FieldSandbox sandbox(nullptr, false);
        EXPECT_FALSE(sandbox.isFieldShown());
        AsteroidManager* asteroids = Singleton<AsteroidManager>::instance;
        ASSERT_NE(asteroids, nullptr);
        ASSERT_NE(Singleton<AffectorManager>::instance, nullptr);
        size_t count = 0;
        for (const auto& pool : asteroids->getPools())
            count += pool.getActive().size();
        EXPECT_EQ(count, 0u);
        // A show's rock far out from the loop's start, as the flight's shows place them.
        const Ogre::Vector3 placed(0.0f, 260.0f, 40.0f);
        Asteroid* rock = asteroids->loadAsteroid(0, 0, placed);
        ASSERT_NE(rock, nullptr);
        for (int pass = 0; pass < 2000; ++pass)
        {
            clock->gameMs += 10;
            sandbox.fixedUpdate();
            sandbox.update();
        }
        EXPECT_EQ(sandbox.getAffectorsFired(), 0);
        EXPECT_EQ(sandbox.getBurstsFired(), 0);
        EXPECT_EQ(sandbox.getShipPosition(), Ogre::Vector3::ZERO);
        Ogre::Vector3 position;
        rock->getPosition(position);
        EXPECT_TRUE(position.positionEquals(placed, 1e-2f));
    }
    EXPECT_EQ(Singleton<AsteroidManager>::instance, nullptr);
}
