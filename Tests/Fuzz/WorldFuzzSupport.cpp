#include "WorldFuzzSupport.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
std::string& folder()
{
    static std::string path;
    return path;
}

// At the end of the run, before the libraries' own static objects go: the world in the reverse
// order of its making, the render thread stopped with the graphics manager.
void stop()
{
    WorldFuzz::settle();
    Singleton<TotemManager>::destroy();
    Singleton<KnockerManager>::destroy();
    Singleton<BlockManager>::destroy();
    Singleton<PlanetManager>::destroy();
    Singleton<GateManager>::destroy();
    Singleton<AltarBackdrop>::destroy();
    Singleton<PopulationController>::destroy();
    Singleton<HudManager>::destroy();
    Singleton<BackupManager>::destroy();
    Singleton<GoalManager>::destroy();
    Singleton<AreaCatalogue>::destroy();
    Singleton<SessionManager>::destroy();
    Singleton<HighlightAnimator>::destroy();
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    WorldFuzz::settle();
    Singleton<DelayedFunctionQueue>::destroy();
    Singleton<GraphicsManager>::destroy();
    Singleton<GameClock>::destroy();
    Singleton<LogManager>::destroy();
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
}
}

namespace WorldFuzz
{
void start()
{
    if (!folder().empty())
        return;
    const std::filesystem::path temporary =
        std::filesystem::temp_directory_path() / ("world-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(temporary);
    folder() = temporary.string();

    // The readers' log lines are part of what runs; they go to a file of the fuzzer's own.
    Singleton<LogManager>::create();
    Singleton<LogManager>::instance->openLog(folder() + "/Log.txt");
    Singleton<GameClock>::create();
    Singleton<GraphicsManager>::create();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    graphics->settingsPath = folder() + "/Graphics.xml";
    if (!graphics->startRenderThread())
    {
        std::fprintf(stderr, "World fuzzing: graphics set-up failed: %s\n", graphics->getStartFailure().c_str());
        std::exit(1);
    }
    GameClock* clock = Singleton<GameClock>::instance;
    clock->renderIdle = true;
    clock->renderStep = true;
    clock->logicStep = true;
    clock->logicStepSeconds = 0.01f;
    clock->renderStepSeconds = 0.01f;
    clock->timeScale = 1.0f;
    Singleton<DelayedFunctionQueue>::create();
    Singleton<PhysicsManager>::create();
    Singleton<MarkerRegistry>::create();
    Singleton<HighlightAnimator>::create();
    Singleton<SessionManager>::create();
    Singleton<AreaCatalogue>::create();
    Singleton<GoalManager>::create();
    Singleton<BackupManager>::create();
    Singleton<HudManager>::create();
    Singleton<PopulationController>::create();
    Singleton<AltarBackdrop>::create();
    Singleton<GateManager>::create();
    Singleton<PlanetManager>::create();
    Singleton<BlockManager>::create();
    Singleton<KnockerManager>::create();
    Singleton<TotemManager>::create();
    std::atexit(stop);
}

std::string writeInput(const uint8_t* data, size_t size, const std::string& name)
{
    const std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path;
}

void physicsStep()
{
    GameClock* clock = Singleton<GameClock>::instance;
    clock->gameMs += 10;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    physics->stepSimulation(0.01f);
    physics->time = clock->gameMs;
}

void steps(Element* element, int count)
{
    for (int step = 0; step < count; ++step)
    {
        physicsStep();
        if (element)
        {
            element->update();
            element->updateVisuals();
        }
    }
}

void settle()
{
    Singleton<GraphicsManager>::instance->syncWithRenderThread();
    Singleton<GameClock>::instance->renderIdle = true;
    Singleton<DelayedFunctionQueue>::instance->run();
}
}
