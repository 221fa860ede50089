// The element show of the test levels in the real scene under Xvfb: the ship is a human unit with
// its systems and caption, the target is two hulls on a rope; both materialise, the timer's hits
// kill the target, its death effects reach the effect managers, it vanishes after its destruction
// delay and comes back.

#include "Game/States/Sandbox/ElementSandbox.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Physics/EffectsMask.h"
#include "GameEngine/Physics/LinkSet.h"
#include "GameEngine/Physics/Structure.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"
#include "Internal/GameEngine/Support/SoftBodyPhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class CountingSpawner : public MaskEffectSpawner
{
public:
    void spawnMaskEffects(uint32_t mask, float, const MaskEffectSource&) override { masks.push_back(mask); }
    std::vector<uint32_t> masks;
};
}

TEST(ElementSandboxTest, TargetMaterialisesDiesUnderTheHitsAndComesBack)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    RenderStepClock clock(0.01f); // given back as it was found
    clock->logicStep = true;
    clock->logicStepSeconds = 0.01f;
    clock->renderIdle = true;
    SoftBodyPhysics physics;
    // The game's queue and marker registry, made here when no test has made them.
    const bool ownQueue = !Singleton<DelayedFunctionQueue>::instance;
    const bool ownRegistry = !Singleton<MarkerRegistry>::instance;
    if (ownQueue)
        Singleton<DelayedFunctionQueue>::create();
    if (ownRegistry)
        Singleton<MarkerRegistry>::create();
    CountingSpawner affectors;
    CountingSpawner debris;
    MaskEffectSpawners::affectors = &affectors;
    MaskEffectSpawners::debris = &debris;
    {
        ElementSandbox sandbox;
        UnitHuman* ship = sandbox.getShip();
        Element* target = sandbox.getTarget();
        ASSERT_TRUE(ship->isBuilt());
        ASSERT_TRUE(target->isBuilt());
        EXPECT_EQ(ship->getSystems().size(), 2u);
        EXPECT_NE(ship->getPrompter(), nullptr);
        ASSERT_EQ(target->getHullCount(), 2);
        ASSERT_NE(target->getStructure()->getLinkSet(), nullptr);
        EXPECT_TRUE(target->isMaterialising());
        EXPECT_FALSE(target->hasContactResponse());

        const auto run = [&](float seconds) {
            for (int step = 0; step < static_cast<int>(seconds * 100.0f + 0.5f); ++step)
            {
                clock->gameMs += 10;
                sandbox.fixedUpdate();
                physics->stepSimulation(0.01f);
                sandbox.update();
            }
        };
        run(0.1f);
        EXPECT_FALSE(target->isMaterialising());
        EXPECT_TRUE(target->hasContactResponse());
        run(1.5f);
        EXPECT_FLOAT_EQ(target->getBodyAlpha(), 1.0f);
        EXPECT_FLOAT_EQ(ship->getBodyAlpha(), 1.0f);

        // Hits from the fourth second on; the fifth kills (120 life, 42 / 1.5 a hit).
        run(2.5f + 4 * ElementSandbox::hitIntervalSeconds);
        EXPECT_EQ(sandbox.getHits(), 5);
        EXPECT_TRUE(target->isDying());
        // The kill mask (bits 1 and 2) once; the rope's break asks for its own burst.
        EXPECT_EQ(std::count(affectors.masks.begin(), affectors.masks.end(), 6u), 1);
        run(3.1f);
        EXPECT_TRUE(target->isDead());
        ASSERT_EQ(debris.masks.size(), 1u); // the destroy mask: bits 0 and 20
        EXPECT_EQ(debris.masks[0], 1u | (1u << 20));
        run(ElementSandbox::restartSeconds + 0.5f);
        EXPECT_EQ(sandbox.getRestarts(), 1);
        EXPECT_TRUE(target->isMainHullAlive());
        EXPECT_FALSE(target->isDying());
    }
    MaskEffectSpawners::affectors = nullptr;
    MaskEffectSpawners::debris = nullptr;
    if (ownRegistry)
        Singleton<MarkerRegistry>::destroy();
    if (ownQueue)
        Singleton<DelayedFunctionQueue>::destroy();
}
