// Cost of the play-state base on the test levels: the floating-origin shift of the whole world
// (milliseconds per shift) and one logic step and one rendered pass of a play state that starts
// with the default set-up steps on "..//XML//Levels//LevelsTest.xml" (microseconds each). Beside
// them the same step and pass of a play state whose set-up steps build nothing: the ratio is
// what the level's world costs the loop. Needs a display (the managers build into the render
// window's scene): run under xvfb-run in a Release build from Bin/: PlayStateBenchmark [passes]

#include "BenchmarkData.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/PlayStateSceneHandler.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr const char* levelsFile = "..//XML//Levels//LevelsTest.xml";

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The arcade's start on the test levels, every set-up step with its default body.
class LevelsPlayState : public PlayStateSceneHandler
{
public:
    LevelsPlayState()
    {
        appendFadeIn(5.0f);
        runCommonStartSteps(levelsFile);
    }
    void startGoals() override { PlayStateSceneHandler::startGoals(); }
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override { PlayStateSceneHandler::placePlayerUnits(); }
    void startHud() override { PlayStateSceneHandler::startHud(); }
    void loadPlanets() override { PlayStateSceneHandler::loadPlanets(); }
    void buildSpaceBackdrop() override { PlayStateSceneHandler::buildSpaceBackdrop(); }
    void warmUpPools() override { warmUpPoolsFrom(WarmUpTable::Default); }
};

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
    double logicMicroseconds = 0.0;
    double passMicroseconds = 0.0;
};

LoopCost loopCost(PlayStateSceneHandler& state, int passes)
{
    GameClock* clock = Singleton<GameClock>::instance;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    LoopCost cost;
    for (int pass = 0; pass < passes; ++pass)
    {
        clock->gameMs += 10;
        clock->realMs += 10;
        clock->logicStep = true;
        clock->renderStep = true;
        Clock::time_point start = Clock::now();
        state.fixedUpdate();
        cost.logicMicroseconds += microsecondsSince(start);
        physics->stepSimulation(0.01f);
        start = Clock::now();
        state.update();
        cost.passMicroseconds += microsecondsSince(start);
        Singleton<DelayedFunctionQueue>::instance->run();
    }
    cost.logicMicroseconds /= passes;
    cost.passMicroseconds /= passes;
    return cost;
}
}

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    if (!BenchmarkData::enterGameFolder("PlayStateBenchmark", {levelsFile, "..//XML//Units//UnitTypesZOR.xml"}))
        return 1;
    Singleton<RandomGenerator>::create();
    Singleton<GameClock>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    clock->renderIdle = true;
    Singleton<GraphicsManager>::create();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const std::filesystem::path settings = std::filesystem::temp_directory_path() / "PlayStateBenchmarkGraphics.xml";
    graphics->settingsPath = settings.string();
    if (!graphics->startRenderThread())
    {
        std::fprintf(stderr, "PlayStateBenchmark: no render window (%s); run it under xvfb-run\n",
                     graphics->getStartFailure().c_str());
        Singleton<GraphicsManager>::destroy();
        return 1;
    }
    Singleton<DelayedFunctionQueue>::create();
    Singleton<PhysicsManager>::create();
    // The graphics manager's set-up made the notification log.
    Singleton<MarkerRegistry>::create();
    Singleton<SessionManager>::create();
    Singleton<ScoreManager>::create();
    Singleton<BackupManager>::create();
    Singleton<BackupManager>::instance->enabled = false;

    LoopCost empty;
    {
        EmptyPlayState state;
        empty = loopCost(state, passes);
    }
    graphics->getCurrentScene()->clear();
    {
        LevelsPlayState state;
        // Shifts there and back, so that the world ends where it began.
        const Ogre::Vector3 offset(1500.0f, -200.0f, 900.0f);
        const int shifts = std::max(2, passes / 10) & ~1;
        const Clock::time_point start = Clock::now();
        for (int shift = 0; shift < shifts; ++shift)
            state.shiftWorld(shift % 2 == 0 ? offset : -offset);
        const double shiftMilliseconds = microsecondsSince(start) / shifts / 1000.0;
        const LoopCost full = loopCost(state, passes);
        std::printf("Floating-origin shift of the test level's world: %.3f ms per shift (%.1f passes' worth)\n",
                    shiftMilliseconds, shiftMilliseconds * 1000.0 / full.passMicroseconds);
        std::printf("Logic step: %.1f us on the test level, %.1f us with nothing built; %.2f x\n",
                    full.logicMicroseconds, empty.logicMicroseconds, full.logicMicroseconds / empty.logicMicroseconds);
        std::printf("Rendered pass: %.1f us on the test level, %.1f us with nothing built; %.2f x\n",
                    full.passMicroseconds, empty.passMicroseconds, full.passMicroseconds / empty.passMicroseconds);
    }
    graphics->getCurrentScene()->clear();
    Singleton<BackupManager>::destroy();
    Singleton<ScoreManager>::destroy();
    Singleton<SessionManager>::destroy();
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();
    Singleton<RandomGenerator>::destroy();
    std::filesystem::remove(settings);
    return 0;
}
