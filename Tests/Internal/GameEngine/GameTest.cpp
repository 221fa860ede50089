// The state logic of the game object, run without a window: the graphics and input managers
// are left out, so the clock sees no render thread and the test drives it through an injected
// performance counter.

#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/GameLayer.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/StateSceneHandler.h"
#include "Platform/Platform.h"

#include "Support/HeadlessGameFixture.h"

#include <BulletSoftBody/btSoftBody.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
std::vector<std::string> events;

class TestHandler : public StateSceneHandler
{
public:
    TestHandler(int id, bool playState) : id(id), playState(playState) { events.push_back("new " + std::to_string(id)); }
    ~TestHandler() override { events.push_back("delete " + std::to_string(id)); }

    void fixedUpdate() override { ++fixedUpdates; }
    void update() override
    {
        ++updates;
        if (throwInUpdate)
            throw std::runtime_error("update failed");
        if (requestInUpdate != 0)
        {
            Game::getSingletonPtr()->requestedStateId = requestInUpdate;
            requestInUpdate = 0;
        }
    }
    void onInputCaptured() override {}
    void handleInput() override { ++inputs; }
    void clearWorld() override {}
    void resume() override { events.push_back("resume " + std::to_string(id)); }
    void beginExit() override { events.push_back("exit " + std::to_string(id)); }
    void onBack() override { events.push_back("back " + std::to_string(id)); }
    bool isPlayState() const override { return playState; }

    int id;
    bool playState;
    int updates = 0;
    int fixedUpdates = 0;
    int inputs = 0;
    int requestInUpdate = 0;
    bool throwInUpdate = false;
};

class TestLayer : public GameLayer
{
public:
    void createRecordManagers() override { events.push_back("create records"); }
    void destroyScoreManager() override { events.push_back("destroy score"); }
    void destroyBackupManager() override { events.push_back("destroy backup"); }
    void destroySessionManager() override { events.push_back("destroy session"); }
    void setTestLevelsFlag() override { events.push_back("test levels"); }
    void setGameStarted() override { events.push_back("game started"); }
    void clearPlayTimeFields() override { events.push_back("clear session"); }
    StateSceneHandler* createStateHandler(int stateId) override
    {
        if (failToBuild)
            throw std::runtime_error("state could not be built");
        auto* handler = new TestHandler(stateId, stateId >= 29 && stateId <= 35);
        handler->requestInUpdate = requestFromNewHandlers;
        return handler;
    }
    bool failToBuild = false;
    int requestFromNewHandlers = 0; // what the next handlers built request in their first update
};

class RecordingFunction : public DelayedFunction
{
public:
    explicit RecordingFunction(std::string label) : label(std::move(label)) {}
    void execute() override { events.push_back(label); }
    std::string label;
};

class GameTest : public HeadlessGameFixture
{
protected:
    GameLayer& gameLayer() override { return layer; }

    void SetUp() override
    {
        events.clear();
        HeadlessGameFixture::SetUp();
    }

    TestHandler& top() { return *static_cast<TestHandler*>(game->getHandlers().back()); }

    TestLayer layer;
};

// The loop's own work (queued functions, logic steps, the end of a run, window states, failures,
// statistics) in a suite of its own, so that CTest runs the two halves side by side.
class GameLoopTest : public GameTest
{
};
}

TEST_F(GameTest, StartsWithTheTestLevelsStateAlone)
{
    ASSERT_EQ(game->getHandlers().size(), 1u);
    EXPECT_EQ(top().id, 33);
    EXPECT_TRUE(game->isPlayStateActive());
    EXPECT_EQ(game->currentStateId, 33);
    EXPECT_EQ(game->requestedStateId, 33);
    EXPECT_EQ(game->previousStateId, 0);
    EXPECT_EQ(game->homeStateId, 6);
    EXPECT_EQ(game->secondHomeStateId, 9);
    EXPECT_EQ(events, (std::vector<std::string>{"create records", "test levels", "clear session", "new 33",
                                                "game started"}));
    ASSERT_NE(Singleton<DelayedFunctionQueue>::instance, nullptr);
    ASSERT_NE(Singleton<PhysicsManager>::instance, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Singleton<PhysicsManager>::instance) % 16, 0u);
}

TEST_F(GameTest, ShutdownDeletesHandlersThenDestroysManagersInOrder)
{
    events.clear();
    Singleton<Game>::destroy();
    EXPECT_EQ(events, (std::vector<std::string>{"delete 33", "destroy score", "destroy backup", "destroy session"}));
    EXPECT_EQ(Singleton<GameClock>::instance, nullptr);
    EXPECT_EQ(Singleton<PhysicsManager>::instance, nullptr);
    EXPECT_EQ(Singleton<DelayedFunctionQueue>::instance, nullptr);
}

TEST_F(GameTest, RequestFromUpdateIsServedOnTheNextRenderStep)
{
    pass(10);
    ASSERT_TRUE(clock->renderStep);
    top().requestInUpdate = 6;
    pass(2); // not a render step: the handler asks here
    ASSERT_FALSE(clock->renderStep);
    EXPECT_EQ(game->requestedStateId, 6);
    EXPECT_EQ(game->currentStateId, 33);

    const int updatesBefore = top().updates;
    pass(2); // still no render step: every pass ends after the clock update
    EXPECT_EQ(game->currentStateId, 33);
    EXPECT_EQ(top().updates, updatesBefore);

    events.clear();
    pass(8);
    EXPECT_EQ(game->currentStateId, 6);
    EXPECT_EQ(game->previousStateId, 33);
    ASSERT_EQ(game->getHandlers().size(), 1u);
    EXPECT_EQ(top().id, 6);
    EXPECT_EQ(events, (std::vector<std::string>{"delete 33", "clear session", "new 6"}));
    EXPECT_EQ(top().updates, 0); // the switching pass ends at once
    EXPECT_EQ(clock->gameMs, 60000u); // the clock was reset
}

TEST_F(GameTest, SpecialIdsAtTheSwitch)
{
    struct Case
    {
        int requested;
        std::size_t handlers;
        int topId;
        int current;
        bool quit;
    };
    // 24 has no handler: only the id changes. 13 pushes the controls screen and keeps the id.
    // -1 empties the stack and quits. 40 is outside the table, like 24.
    const Case cases[] = {
        {24, 1, 33, 24, false},
        {40, 1, 33, 40, false},
        {13, 2, 12, 33, false},
        {-1, 0, 0, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        TearDown();
        SetUp();
        pass(10);
        game->requestedStateId = c.requested;
        pass(10);
        EXPECT_EQ(game->getHandlers().size(), c.handlers);
        if (c.handlers > 0)
        {
            EXPECT_EQ(top().id, c.topId);
        }
        EXPECT_EQ(game->currentStateId, c.current);
        EXPECT_EQ(game->requestedStateId, c.current);
        EXPECT_EQ(game->quitRequested, c.quit);
    }
}

TEST_F(GameTest, ThePendingPlayStateLastsUntilAPlayStateStarts)
{
    game->pendingPlayStateId = 29;
    pass(10);
    game->requestedStateId = 14; // a set-up screen keeps it
    pass(10);
    ASSERT_EQ(game->currentStateId, 14);
    EXPECT_EQ(game->pendingPlayStateId, 29);
    game->requestedStateId = 29;
    pass(10);
    ASSERT_EQ(game->currentStateId, 29);
    EXPECT_EQ(game->pendingPlayStateId, 0);
}

TEST_F(GameTest, ControlsScreenPopsBackOverTheRunningState)
{
    pass(10);
    game->requestedStateId = 13;
    pass(10);
    ASSERT_EQ(game->getHandlers().size(), 2u);
    EXPECT_EQ(game->previousStateId, 33);
    EXPECT_EQ(game->currentStateId, 33);

    // Both handlers keep getting their per-pass calls.
    const int lowerUpdates = static_cast<TestHandler*>(game->getHandlers()[0])->updates;
    pass(10);
    EXPECT_EQ(static_cast<TestHandler*>(game->getHandlers()[0])->updates, lowerUpdates + 1);

    Singleton<DelayedFunctionQueue>::instance->push(new RecordingFunction("queued"));
    events.clear();
    game->popState();
    EXPECT_EQ(events, (std::vector<std::string>{"queued", "delete 12"}));
    ASSERT_EQ(game->getHandlers().size(), 1u);
    EXPECT_EQ(top().id, 33);

    game->popState(); // the last handler is never removed
    EXPECT_EQ(game->getHandlers().size(), 1u);
}

TEST_F(GameTest, BackSequenceCallsOnBackOnTheNextRenderStep)
{
    pass(10);
    events.clear();
    game->beginBack();
    EXPECT_TRUE(game->backPending);
    EXPECT_TRUE(top().isInputLocked());
    EXPECT_EQ(events, (std::vector<std::string>{"exit 33"}));

    pass(2); // not a render step: the back waits
    EXPECT_TRUE(game->backPending);
    pass(10);
    EXPECT_FALSE(game->backPending);
    EXPECT_EQ(events, (std::vector<std::string>{"exit 33", "back 33"}));
}

TEST_F(GameTest, BackKeyWorksOnlyInSomeStates)
{
    for (int id : {5, 9, 17, 18, 19, 20, 22, 24, 26, 27, 37, -1, 0, 39})
        EXPECT_TRUE(Game::acceptsBackKey(id)) << id;
    for (int id : {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 21, 23, 25, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38})
        EXPECT_FALSE(Game::acceptsBackKey(id)) << id;
}

TEST_F(GameLoopTest, DelayedFunctionsRunOnRenderStepsInOrder)
{
    pass(10);
    DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance;
    events.clear();
    queue->push(new RecordingFunction("first"));
    queue->push(new RecordingFunction("second"));
    pass(2);
    EXPECT_TRUE(events.empty());
    pass(10);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));
}

TEST_F(GameLoopTest, ResumePlayRunsTheQueueAndResumesEveryHandler)
{
    pass(10);
    Singleton<DelayedFunctionQueue>::instance->push(new RecordingFunction("queued"));
    events.clear();
    pass(2);
    Singleton<PhysicsManager>::instance->time = 0;
    game->resumePlay();
    EXPECT_EQ(events, (std::vector<std::string>{"queued", "resume 33"}));
    EXPECT_EQ(Singleton<PhysicsManager>::instance->time, clock->gameMs);
}

TEST_F(GameLoopTest, LogicStepsRunFixedUpdatesAndPhysics)
{
    pass(10);
    const int fixedBefore = top().fixedUpdates;
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    // The distance field is collected once per logic step and once after every sub-step.
    const int collections = physics.getSoftBodyWorldInfo()->m_sparsesdf.puid;
    physics.time = 0;
    pass(30);
    ASSERT_TRUE(clock->logicStep);
    EXPECT_EQ(top().fixedUpdates, fixedBefore + 1);
    EXPECT_GE(physics.getSoftBodyWorldInfo()->m_sparsesdf.puid, collections + 2);
    EXPECT_EQ(physics.time, clock->gameMs) << "each sub-step brings the physics time to the game time";
}

TEST_F(GameLoopTest, RunEndsWhenAHandlerRequestsQuit)
{
    pass(10);
    top().requestInUpdate = -1;
    // Every counter read moves 1 ms on, so render steps keep coming while the loop runs.
    Platform::setPerformanceCounterSource([this] { return counterNs += 1000000LL; });
    game->run();
    EXPECT_TRUE(game->quitRequested);
    EXPECT_TRUE(game->getHandlers().empty());
}

// A requested switch waits for the next render step, and the loop sleeps until then as it does
// between any two steps: it does not run pass after pass in the meantime.
TEST_F(GameLoopTest, TheLoopSleepsWhileARequestedSwitchWaitsForItsRenderStep)
{
    pass(10);
    ASSERT_TRUE(clock->renderStep);
    // Real time from here on, so that the loop's sleeps are what moves the clock.
    const auto start = std::chrono::steady_clock::now();
    const int64_t base = counterNs;
    int64_t reads = 0;
    Platform::setPerformanceCounterSource([&] {
        ++reads;
        return base + std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                        .count();
    });
    // Requested just after a render step: the switch comes at the next one, 8 ms on, and the new
    // state asks to quit, which the render step after that serves.
    layer.requestFromNewHandlers = -1;
    game->requestedStateId = 6;
    game->run();
    EXPECT_TRUE(game->quitRequested);
    EXPECT_NE(std::find(events.begin(), events.end(), "delete 6"), events.end()) << "state 6 was built and left";
    // Two waits of 8 ms at most, in sleeps of 0.1 ms at least, and a few counter reads a pass:
    // a loop that does not sleep reads it tens of thousands of times in that time.
    EXPECT_LT(reads, 2000);
}

TEST_F(GameLoopTest, WindowStateSuspendsAndResumesOnlyWhileTimeRuns)
{
    pass(10);
    ASSERT_EQ(clock->timeScale, 1.0f);
    EXPECT_TRUE(game->applyWindowState(false, false));
    EXPECT_TRUE(game->windowSuspended);
    EXPECT_EQ(clock->timeScale, 0.0f);
    EXPECT_EQ(clock->savedTimeScale, 1.0f);
    EXPECT_TRUE(game->applyWindowState(false, false)); // still away: nothing more happens
    EXPECT_EQ(clock->savedTimeScale, 1.0f);

    EXPECT_TRUE(game->applyWindowState(false, true));
    EXPECT_FALSE(game->windowSuspended);
    EXPECT_EQ(clock->timeScale, 1.0f);
    EXPECT_EQ(clock->savedTimeScale, 1.0f);

    // Time frozen by the game itself (an event being presented): losing the focus suspends
    // nothing, and regaining it resumes nothing.
    clock->pauseTimeScale();
    clock->savedTimeScale = 0.5f;
    EXPECT_TRUE(game->applyWindowState(false, false));
    EXPECT_FALSE(game->windowSuspended);
    EXPECT_TRUE(game->applyWindowState(false, true));
    EXPECT_EQ(clock->timeScale, 0.0f);
    EXPECT_EQ(clock->savedTimeScale, 0.5f);

    // A closed window ends the pass and the loop.
    EXPECT_FALSE(game->applyWindowState(true, true));
    EXPECT_TRUE(game->quitRequested);
}

// A failure in a pass ends the loop with the reason kept, and the normal shutdown follows.
TEST_F(GameLoopTest, FailureInAPassStopsTheLoopAndShutsDownInOrder)
{
    pass(10);
    top().throwInUpdate = true;
    Platform::setPerformanceCounterSource([this] { return counterNs += 1000000LL; });
    game->run();
    EXPECT_TRUE(game->quitRequested);
    EXPECT_NE(game->getFailure().find("update failed"), std::string::npos) << game->getFailure();
    events.clear();
    Singleton<Game>::destroy();
    EXPECT_EQ(events, (std::vector<std::string>{"delete 33", "destroy score", "destroy backup", "destroy session"}));
}

TEST_F(GameLoopTest, FailureWhileBuildingTheFirstStateIsAStartUpFailure)
{
    TearDown();
    layer.failToBuild = true;
    SetUp();
    EXPECT_TRUE(game->hasStartUpFailed());
    EXPECT_NE(game->getFailure().find("state could not be built"), std::string::npos) << game->getFailure();
    EXPECT_TRUE(game->getHandlers().empty());
    events.clear();
    Singleton<Game>::destroy();
    EXPECT_EQ(events, (std::vector<std::string>{"destroy score", "destroy backup", "destroy session"}));
    EXPECT_EQ(Singleton<GameClock>::instance, nullptr);
}

// Every five seconds the log shows what the loop reached: without a render thread and with a
// pass every 10 ms, each pass is a render step and a 0.01 s logic step.
TEST_F(GameLoopTest, LoopStatisticsAreLoggedOverTheInterval)
{
    // A "Log.txt" of its own: other test processes write theirs in the shared folder.
    TearDown();
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("game-statistics-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SetUp();
    for (int i = 0; i < 520; ++i)
        pass(10);
    TearDown(); // closes the log
    std::filesystem::current_path(previous);

    std::ifstream file(folder / "Log.txt");
    std::string line;
    std::string lastLoopLine;
    while (std::getline(file, line))
        if (line.find("Loop: ") != std::string::npos)
            lastLoopLine = line;
    file.close();
    std::filesystem::remove_all(folder);
    EXPECT_NE(lastLoopLine.find("100 render steps, 100 logic steps per second; 1 s of game time stepped per second"),
              std::string::npos)
        << lastLoopLine;
}
