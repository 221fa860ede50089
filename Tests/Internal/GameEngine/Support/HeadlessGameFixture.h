#pragma once
// A game object run without a window (no graphics or input manager, no render thread) on the
// silent sound driver, its clock driven by an injected performance counter.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/GameLayer.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

class HeadlessGameFixture : public ::testing::Test
{
protected:
    // The game layer the game object is built with; it must outlive the game object.
    virtual GameLayer& gameLayer() = 0;

    void SetUp() override
    {
        // The game object makes its own clock and managers: a shared window started by a window
        // test earlier in this process goes first (the next window test starts it again).
        GraphicsTestEnvironment::shutDown();
        setenv("ALSOFT_DRIVERS", "null", 1);
        counterNs = 1000000000LL;
        Platform::setPerformanceCounterSource([this] { return counterNs; });
        Game::setHeadless(true);
        Game::setGameLayer(&gameLayer());
        Singleton<Game>::create();
        game = Singleton<Game>::instance;
        clock = Singleton<GameClock>::instance;
    }

    void TearDown() override
    {
        if (Singleton<Game>::instance)
            Singleton<Game>::destroy();
        Game::setGameLayer(nullptr);
        Game::setHeadless(false);
        Platform::setPerformanceCounterSource(nullptr);
    }

    // One pass after the given real milliseconds.
    void pass(int ms)
    {
        counterNs += static_cast<int64_t>(ms) * 1000000LL;
        game->frame();
    }

    int64_t counterNs = 0;
    Game* game = nullptr;
    GameClock* clock = nullptr;
};
