#pragma once
// The render window of the benchmarks that need a scene (run under xvfb-run): the graphics
// manager, its settings in a file of the benchmark's own in the temporary folder, and its render
// thread started.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace BenchmarkGraphics
{
inline std::filesystem::path settingsPath(const std::string& benchmark)
{
    return std::filesystem::temp_directory_path() / (benchmark + "Graphics.xml");
}

// The shared generator on a fixed sequence, so that every run builds the same scene, and the game
// clock at 100 logic and render steps a second with the render thread idle.
inline GameClock* seededClock()
{
    Singleton<RandomGenerator>::create();
    RandomGenerator::shared().setWords(12345u, 67890u, 424242u);
    Singleton<GameClock>::create();
    GameClock* clock = Singleton<GameClock>::instance;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    clock->renderIdle = true;
    return clock;
}

// The started graphics manager; null, with the reason said and the manager destroyed again,
// when no render window could be opened.
inline GraphicsManager* start(const std::string& benchmark)
{
    Singleton<GraphicsManager>::create();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    graphics->settingsPath = settingsPath(benchmark).string();
    if (graphics->startRenderThread())
        return graphics;
    std::fprintf(stderr, "%s: no render window (%s); run it under xvfb-run\n", benchmark.c_str(),
                 graphics->getStartFailure().c_str());
    Singleton<GraphicsManager>::destroy();
    return nullptr;
}
}
