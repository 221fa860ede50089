// libFuzzer target for the goals-file reader of the mission runner: any bytes, read as a goals
// file, place their objects (or none) and give their records, which the runner then plays for a
// few frames before everything is cleared, without crashing the game or going past the reader's
// bounds on records. The catalogue holds one area of two levels, the second current, so that
// gates leading to the level they stand in are met. The seeds are the shipped goals files.

#include "WorldFuzzSupport.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/Singleton.h"

#include <cstdlib>
#include <vector>

namespace
{
std::vector<PooledElementManager*> managers()
{
    return {Singleton<ItemManager>::instance,  Singleton<ShrineManager>::instance,
            Singleton<BlackHoleManager>::instance, Singleton<SpawnerManager>::instance,
            Singleton<BlockManager>::instance, Singleton<GateManager>::instance,
            Singleton<TotemManager>::instance, Singleton<KnockerManager>::instance};
}

// The managers this target adds to the shared world go before it.
void stop()
{
    WorldFuzz::settle();
    Singleton<SpawnerManager>::destroy();
    Singleton<BlackHoleManager>::destroy();
    Singleton<ShrineManager>::destroy();
    Singleton<ItemManager>::destroy();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WorldFuzz::start();
    Singleton<ItemManager>::create();
    Singleton<ShrineManager>::create();
    Singleton<BlackHoleManager>::create();
    Singleton<SpawnerManager>::create();
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    catalogue->areas = {Area(Ogre::ColourValue::White, false, "", {Level(), Level()})};
    catalogue->currentArea = 0;
    catalogue->areas[0].currentLevel = 1;
    std::atexit(stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WorldFuzz::writeInput(data, size, "Goals.xml");
    MissionManager& missions = Singleton<GoalManager>::instance->missionManager;
    missions.runs.clear();
    missions.load(path);
    // However many records and clones the file asks for, the reader stays within its bounds.
    if (missions.records.size() > MissionManager::maxRecords)
        __builtin_trap();
    for (int step = 0; step < 4; ++step)
    {
        WorldFuzz::physicsStep();
        missions.update();
        for (PooledElementManager* manager : managers())
        {
            manager->update();
            manager->updateFrame();
        }
    }
    missions.clear();
    for (PooledElementManager* manager : managers())
        manager->clear();
    WorldFuzz::settle();
    return 0;
}
