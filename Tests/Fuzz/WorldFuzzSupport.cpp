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

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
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
    noteLogLines();
}

void noteLogLines()
{
    // Counters libFuzzer reads beside its own coverage. The game's libraries carry none, so what
    // the game wrote to its log (each line without its time and numbers) tells one input's path
    // through the readers from another's, and libFuzzer keeps the inputs that reach new lines.
    __attribute__((section("__libfuzzer_extra_counters"))) static uint8_t counters[1 << 12];
    static std::streamoff readUpTo = 0;
    std::ifstream log(folder() + "/Log.txt");
    log.seekg(readUpTo);
    std::string line;
    while (std::getline(log, line))
    {
        uint32_t hash = 2166136261u;
        for (size_t at = line.size() > 9 ? 9 : 0; at < line.size(); ++at)
            if (!std::isdigit(static_cast<unsigned char>(line[at])))
                hash = (hash ^ static_cast<uint8_t>(line[at])) * 16777619u;
        ++counters[hash % sizeof(counters)];
    }
    log.clear();
    readUpTo = log.tellg() >= 0 ? static_cast<std::streamoff>(log.tellg()) : readUpTo;
}
}

// libFuzzer's own mutations of an XML file mostly break its syntax, and the libraries give no
// coverage to lead them back. Every other mutation therefore keeps the file well formed and puts
// a value no game file should hold into one attribute: the readers' limits are what is tried.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    std::vector<std::pair<size_t, size_t>> values; // [begin, end) of each attribute value
    for (size_t at = 0; at + 1 < size; ++at)
        if (data[at] == '=' && data[at + 1] == '"')
        {
            const void* end = std::memchr(data + at + 2, '"', size - at - 2);
            if (!end)
                break;
            const size_t close = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
            values.emplace_back(at + 2, close);
            at = close;
        }
    if (values.empty() || random() % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    static const char* const hostile[] = {"nan",  "inf",  "-inf", "1e38", "-1e38", "0",           "-1",
                                          "",     "text", "1e7",  "-1e7", "2147483647", "-2147483648", "100000",
                                          "0.0001", "missing.obj", "missing.mesh", "1e-38"};
    const std::string value = hostile[random() % (sizeof(hostile) / sizeof(hostile[0]))];
    const std::pair<size_t, size_t> target = values[random() % values.size()];
    const size_t newSize = size - (target.second - target.first) + value.size();
    if (newSize > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memmove(data + target.first + value.size(), data + target.second, size - target.second);
    std::memcpy(data + target.first, value.data(), value.size());
    return newSize;
}
