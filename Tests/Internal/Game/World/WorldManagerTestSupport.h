#pragma once
// What the headless tests of the pooled world managers share: a clock on 10 ms logic steps, a
// physics world, the marker registry, the stand-in altar backdrop and the score and population
// shells the asteroids report to.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <optional>

class HeadlessWorldTest : public ::testing::Test
{
protected:
    // The clock may be the shared window's (window tests of the same process): it is held, its
    // values are set here and given back as they were found. The other singletons are this
    // fixture's own and are destroyed again.
    void SetUp() override
    {
        heldClock.emplace();
        clock = Singleton<GameClock>::instance;
        saved = *clock;
        // A clock as new, without a render thread even when the shared window runs (it is idle
        // between window tests).
        *clock = GameClock();
        clock->logicStepSeconds = 0.01f;
        Singleton<PhysicsManager>::create();
        Singleton<MarkerRegistry>::create();
        Singleton<AltarBackdrop>::create();
        Singleton<ScoreManager>::create();
        Singleton<PopulationController>::create();
        backdrop = Singleton<AltarBackdrop>::instance;
    }
    void TearDown() override
    {
        Singleton<PopulationController>::destroy();
        Singleton<ScoreManager>::destroy();
        Singleton<AltarBackdrop>::destroy();
        Singleton<MarkerRegistry>::destroy();
        Singleton<PhysicsManager>::destroy();
        *clock = saved;
        heldClock.reset();
    }

    GameClock* clock = nullptr;
    AltarBackdrop* backdrop = nullptr;

private:
    std::optional<HeldSingleton<GameClock>> heldClock;
    GameClock saved;
};
