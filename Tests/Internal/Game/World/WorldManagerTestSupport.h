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

#include <gtest/gtest.h>

class HeadlessWorldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Singleton<GameClock>::create();
        clock = Singleton<GameClock>::instance;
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
        Singleton<GameClock>::destroy();
    }

    GameClock* clock = nullptr;
    AltarBackdrop* backdrop = nullptr;
};
