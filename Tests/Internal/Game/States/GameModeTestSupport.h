#pragma once
// What the game-mode tests share: the whole game in this process, with its window, render thread
// and every core manager, built once per test suite from the game's own layer, except that the
// play states 29 to 35 are the game modes and every other state a plain stand-in. A test enters
// a mode by requesting its id and running passes until the switch has happened; a state is
// requested while the requested id differs from the current one.

#include "Game/Rules/GameRulesLayer.h"
#include "Game/States/Play/GameModeFactory.h"
#include "Game/States/Play/PlayStateSceneHandler.h"
#include "GameEngine/StateSceneHandler.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "Internal/Game/States/PlayStateTrace.h"
#include "Internal/GameEngine/Support/FrameWait.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Platform/ThreadWait.h"
#include "Support/Watchdog.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A state that does nothing: a suite's first state, which starts quickly.
class StandInState : public StateSceneHandler
{
public:
    void fixedUpdate() override {}
    void update() override {}
    void onInputCaptured() override {}
    void handleInput() override {}
    void clearWorld() override {}
    void resume() override {}
};

class GameModeLayer : public GameRulesLayer
{
public:
    // The first state the game asks for is a stand-in, so that a suite starts quickly; after it,
    // 29 to 35 are the modes.
    StateSceneHandler* createStateHandler(int stateId) override
    {
        const bool first = !started;
        started = true;
        if (!first)
            if (StateSceneHandler* mode = createGameMode(stateId))
                return mode;
        if (stateId < 1 || stateId > GameState::last || stateId == GameState::unused)
            return nullptr;
        return new StandInState();
    }
    bool started = false;
};

class GameModeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { startGame(new GameModeLayer()); }
    // The game built from the layer (owned from here on); suites with screens of their own pass a
    // layer that makes them.
    static void startGame(GameModeLayer* made)
    {
        // The game makes its own window: a shared one started earlier in this process goes first.
        GraphicsTestEnvironment::shutDown();
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The clock runs on a counter the tests move on by 10 ms a pass.
        counterNs = 1000000000LL;
        Platform::setPerformanceCounterSource([] { return counterNs; });
        layer = made;
        Game::setGameLayer(layer);
        Singleton<Game>::create();
    }
    static void TearDownTestSuite()
    {
        PlayStateSceneHandler::traceHook = nullptr;
        if (Singleton<Game>::instance)
            Singleton<Game>::destroy();
        Game::setGameLayer(nullptr);
        Platform::setPerformanceCounterSource(nullptr);
        delete layer;
        layer = nullptr;
    }
    void SetUp() override
    {
        game = Singleton<Game>::instance;
        ASSERT_NE(game, nullptr);
        ASSERT_FALSE(game->hasStartUpFailed()) << game->getFailure();
        // The game starts in its start state, the test levels (33), made a stand-in by the
        // layer: a suite's first test would find 33 current already and never enter the mode
        // itself. Every test starts from the stand-in 1, as the one before leaves it.
        ASSERT_TRUE(enter(1));
    }
    void TearDown() override
    {
        PlayStateSceneHandler::traceHook = nullptr;
        // Every test leaves the modes for a stand-in, so the next one starts from fresh managers.
        enter(1);
    }

    // Requests the state and runs passes until it is the current one; the step names the state
    // and the caller's place.
    bool enter(int stateId, const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        game->requestedStateId = stateId;
        return runPasses("entering state " + std::to_string(stateId) + " at " + place(file, line), renderedFrameBudget,
                         [&] { return game->currentStateId == stateId; }, [](bool) {});
    }
    // Passes until the condition holds. The tests wait for the game's progress, not for the wall
    // clock (a loaded machine may take any time for a frame): they give up after three thousand
    // rendered frames (thirty seconds of game time) without the condition, or when rendering
    // failed. The step the watchdog reports is the caller's place.
    template <typename Condition>
    bool runUntil(Condition condition, const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return runPasses("running until the condition at " + place(file, line), renderedFrameBudget, condition,
                         [](bool) {});
    }
    // The loop of the waits above: passes until the condition holds, each followed by
    // afterPass(drawn), drawn telling whether the pass was a render step. Gives up (false) when
    // rendering failed or after frameBudget drawn frames, and, with a failure, after
    // framePassLimit passes in a row that drew none (the render thread is stuck; the later of
    // them a millisecond apart, as the frame waits): every wait ends after a bounded number of
    // passes. The step is named for the watchdog, with where the wait stands when it gives up.
    template <typename Condition, typename AfterPass>
    bool runPasses(const std::string& step, int frameBudget, Condition condition, AfterPass afterPass)
    {
        Watchdog::setStep(step);
        const GameClock* clock = Singleton<GameClock>::instance;
        int rendered = 0;
        int withoutFrame = 0;
        while (!condition())
        {
            std::string givenUp;
            if (renderFailed())
                givenUp = "rendering failed";
            else if (rendered >= frameBudget)
                givenUp = "the condition did not hold in " + std::to_string(rendered) + " drawn frames";
            else if (withoutFrame >= framePassLimit)
            {
                givenUp = "no frame drawn in " + std::to_string(withoutFrame) + " passes";
                ADD_FAILURE() << step << ": " << givenUp << " (the render thread finished none)";
            }
            if (!givenUp.empty())
            {
                Watchdog::setStep(step + ": gave up, " + givenUp);
                std::printf("[ GAVE UP  ] %s: %s\n", step.c_str(), givenUp.c_str());
                return false;
            }
            if (withoutFrame >= framePassesSpun)
                Platform::sleepMicroseconds(1000);
            pass();
            const bool drawn = clock && clock->renderStep;
            rendered += drawn ? 1 : 0;
            withoutFrame = drawn ? 0 : withoutFrame + 1;
            afterPass(drawn);
        }
        return true;
    }
    static std::string place(const char* file, int line)
    {
        const char* name = std::strrchr(file, '/');
        return std::string(name ? name + 1 : file) + ":" + std::to_string(line);
    }
    // One pass, 10 ms after the last.
    void pass()
    {
        counterNs += 10000000LL;
        game->frame();
    }
    // Passes until one is a render step the milliseconds after the last pass (the passes that
    // wait for the render thread take no time). It waits as long as the render thread takes for
    // its frame, however loaded the machine, within passUntilRenderStep's limit; false when
    // rendering failed or the limit was reached.
    bool renderPass(int64_t milliseconds = 10)
    {
        counterNs += milliseconds * 1000000LL;
        return passUntilRenderStep(*Singleton<GameClock>::instance, [&] { game->frame(); }, renderFailed);
    }
    static bool renderFailed()
    {
        const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        return graphics && graphics->hasRenderFailed();
    }
    // The running mode (the top handler) as the mode class, or null.
    template <typename Mode>
    Mode* mode() const
    {
        const auto& handlers = game->getHandlers();
        return handlers.empty() ? nullptr : dynamic_cast<Mode*>(handlers.back());
    }

    static constexpr int renderedFrameBudget = 3000;
    static inline GameModeLayer* layer = nullptr;
    static inline int64_t counterNs = 0;
    Game* game = nullptr;
};
} // namespace
