// Cost of the play state and its game modes. For each mode (states 29 to 35, built as the game
// builds them, with their default data): one logic step and one pass of the logic thread
// (milliseconds each), as the mean over the held run and over its busiest second, the busiest
// moment of the mode (after two seconds of warm-up); and the floating-origin shift of the mode's whole world (milliseconds per
// shift). Beside them, as the baseline, the same step and pass of a play state whose set-up
// steps build nothing: the ratio is what the mode's world costs the loop. The goal on this
// machine: a logic step under 2 ms and a pass under 4 ms in every mode (drawing is the render
// thread's and not counted here). Needs a display (the managers build into the render window's
// scene): run under xvfb-run in a Release build from Bin/:
//   PlayStateBenchmark [seconds of game time per mode] [state ...]

#include "BenchmarkData.h"
#include "BenchmarkGraphics.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeFactory.h"
#include "Game/States/Play/PlayStateSceneHandler.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/StateSceneHandler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int passesPerSecond = 100;
constexpr int warmUpSeconds = 2;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The baseline: the same managers, nothing built.
class EmptyPlayState : public PlayStateSceneHandler
{
public:
    void startGoals() override {}
    void sendSecondGoalEvent() override {}
    void attachPlayersToScene() override {}
    void placeGlyphSprite() override {}
    void createPlayers() override {}
    void placePlayerUnits() override {}
    void startHud() override {}
    void loadPlanets() override {}
    void buildSpaceBackdrop() override {}
};

struct LoopCost
{
    double logicMilliseconds = 0.0;
    double passMilliseconds = 0.0;
};

struct RunCost
{
    LoopCost mean;
    LoopCost busiestSecond; // the second of game time with the dearest logic step plus pass
};

// One pass of the game loop with a logic and a render step, as the game makes them every
// 10 ms while it keeps up; the logic thread's share only.
LoopCost onePass(StateSceneHandler& state)
{
    GameClock* clock = Singleton<GameClock>::instance;
    clock->gameMs += 10;
    clock->realMs += 10;
    clock->logicStep = true;
    clock->renderStep = true;
    LoopCost cost;
    Clock::time_point start = Clock::now();
    state.fixedUpdate();
    cost.logicMilliseconds = millisecondsSince(start);
    Singleton<PhysicsManager>::instance->stepSimulation(0.01f);
    start = Clock::now();
    state.update();
    cost.passMilliseconds = millisecondsSince(start);
    Singleton<DelayedFunctionQueue>::instance->run();
    return cost;
}

RunCost runCost(StateSceneHandler& state, int seconds)
{
    RunCost run;
    for (int second = 0; second < seconds; ++second)
    {
        LoopCost thisSecond;
        for (int pass = 0; pass < passesPerSecond; ++pass)
        {
            const LoopCost cost = onePass(state);
            thisSecond.logicMilliseconds += cost.logicMilliseconds / passesPerSecond;
            thisSecond.passMilliseconds += cost.passMilliseconds / passesPerSecond;
        }
        run.mean.logicMilliseconds += thisSecond.logicMilliseconds / seconds;
        run.mean.passMilliseconds += thisSecond.passMilliseconds / seconds;
        if (thisSecond.logicMilliseconds + thisSecond.passMilliseconds >
            run.busiestSecond.logicMilliseconds + run.busiestSecond.passMilliseconds)
            run.busiestSecond = thisSecond;
    }
    return run;
}

const char* modeName(int stateId)
{
    switch (stateId)
    {
    case 29: return "story";
    case 30: return "boss trial";
    case 31: return "versus";
    case 32: return "dream levels";
    case 33: return "test levels";
    case 34: return "score attack";
    case 35: return "arcade";
    default: return "?";
    }
}
}

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<int> states;
    for (int argument = 2; argument < argc; ++argument)
        states.push_back(std::atoi(argv[argument]));
    if (states.empty())
        states = {29, 30, 31, 32, 33, 34, 35};
    if (!BenchmarkData::enterGameFolder("PlayStateBenchmark", {"..//XML//Levels//LevelsTest.xml",
                                                               "..//XML//Levels//LevelsDefault.xml",
                                                               "..//XML//Units//UnitTypesZOR.xml"}))
        return 1;
    Singleton<RandomGenerator>::create();
    Singleton<GameClock>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    clock->renderIdle = true;
    GraphicsManager* graphics = BenchmarkGraphics::start("PlayStateBenchmark");
    if (!graphics)
        return 1;
    Singleton<DelayedFunctionQueue>::create();
    Singleton<PhysicsManager>::create();
    // The graphics manager's set-up made the notification log.
    Singleton<MarkerRegistry>::create();
    Singleton<SessionManager>::create();
    Singleton<ScoreManager>::create();
    Singleton<BackupManager>::create();
    Singleton<BackupManager>::instance->enabled = false;

    RunCost empty;
    {
        EmptyPlayState state;
        empty = runCost(state, std::min(seconds, 5));
    }
    graphics->getCurrentScene()->clear();
    std::printf("Baseline (nothing built): logic step %.2f us, pass %.2f us\n", empty.mean.logicMilliseconds * 1000.0,
                empty.mean.passMilliseconds * 1000.0);
    std::printf("%-13s %27s %27s %14s\n", "mode", "logic step ms: mean busiest", "pass ms: mean busiest",
                "shift ms");
    bool withinGoal = true;
    for (const int stateId : states)
    {
        std::unique_ptr<StateSceneHandler> mode(createGameMode(stateId));
        auto* play = dynamic_cast<PlayStateSceneHandler*>(mode.get());
        if (!play)
        {
            std::printf("state %d is no game mode\n", stateId);
            continue;
        }
        // The first seconds load what the mode meets first (pooled kinds, sounds): a one-off.
        runCost(*mode, warmUpSeconds);
        const RunCost run = runCost(*mode, seconds);
        // Shifts there and back, so that the world ends where it began.
        const Ogre::Vector3 offset(1500.0f, -200.0f, 900.0f);
        constexpr int shifts = 20;
        const Clock::time_point start = Clock::now();
        for (int shift = 0; shift < shifts; ++shift)
            play->shiftWorld(shift % 2 == 0 ? offset : -offset);
        const double shiftMilliseconds = millisecondsSince(start) / shifts;
        std::printf("%-13s %9.3f %7.3f (%5.1f x) %9.3f %7.3f (%5.1f x) %14.3f\n", modeName(stateId),
                    run.mean.logicMilliseconds, run.busiestSecond.logicMilliseconds,
                    run.busiestSecond.logicMilliseconds / empty.mean.logicMilliseconds, run.mean.passMilliseconds,
                    run.busiestSecond.passMilliseconds,
                    run.busiestSecond.passMilliseconds / empty.mean.passMilliseconds, shiftMilliseconds);
        withinGoal = withinGoal && run.busiestSecond.logicMilliseconds < 2.0 && run.busiestSecond.passMilliseconds < 4.0;
        mode.reset();
        graphics->getCurrentScene()->clear();
    }
    std::printf("Goal (busiest second: logic step under 2 ms, pass under 4 ms): %s\n",
                withinGoal ? "met by every mode" : "missed");
    Singleton<BackupManager>::destroy();
    Singleton<ScoreManager>::destroy();
    Singleton<SessionManager>::destroy();
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();
    Singleton<RandomGenerator>::destroy();
    std::filesystem::remove(BenchmarkGraphics::settingsPath("PlayStateBenchmark"));
    return 0;
}
