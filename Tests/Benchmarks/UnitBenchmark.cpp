// Cost of the unit pools. First, a drone from the warm pool (acquire and reset) against one
// loaded from its unit file (file read, hulls, modules, tint); the goal is reuse at least 50 times
// cheaper. Second, 170 ships with 7 running propellers each through one logic step of the unit
// manager and one physics step, in milliseconds per step.
// Run in a Release build, from anywhere (it reads the unit files through the game's Bin/ folder):
// UnitBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkPlayer.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
using BenchmarkTiming::Clock;
using BenchmarkTiming::millisecondsSince;

const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;

// Milliseconds per drone loaded from its file (and deleted again with its manager).
double buildCost(Player& adversary, int count)
{
    double total = 0.0;
    for (int i = 0; i < count; ++i)
    {
        UnitManager manager;
        const Clock::time_point start = Clock::now();
        manager.createUnit(17, &adversary, Ogre::Vector3(static_cast<float>(i), 0.0f, 0.0f), identity, 1.0f, true);
        total += millisecondsSince(start);
    }
    return total / count;
}

// Milliseconds per drone from the warm pool, recycled after each placement.
double reuseCost(Player& adversary, int count)
{
    UnitManager manager;
    manager.createUnit(17, &adversary, Ogre::Vector3::ZERO, identity, 1.0f, true);
    manager.recycleUnits();
    return BenchmarkTiming::millisecondsPerCall(count, [&](int i) {
        manager.createUnit(17, &adversary, Ogre::Vector3(static_cast<float>(i % 100), 0.0f, 0.0f), identity, 1.0f,
                           true);
        manager.recycleUnits();
    });
}

// The ship's file with every propeller running on the constant input.
std::string runningShipFile()
{
    std::ifstream in(std::string(UnitManager::unitFolder) + "Ship.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    for (size_t at = content.find("Movement0=\"0\""); at != std::string::npos; at = content.find("Movement0=\"0\"", at))
        content.replace(at, 13, "Movement0=\"1\"");
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "UnitBenchmarkShip.xml";
    std::ofstream(path) << content;
    return path.string();
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    if (!BenchmarkData::enterGameFolder("UnitBenchmark", {UnitManager::typeTablePath,
                                                          std::string(UnitManager::unitFolder) + "Drone.xml",
                                                          std::string(UnitManager::unitFolder) + "Ship.xml"}))
        return 1;
    BenchmarkWorld world(false);
    BenchmarkPlayer human(0, 0, 0);
    BenchmarkPlayer adversary(1, 1, 1);

    const double built = buildCost(adversary, 100);
    const double reused = reuseCost(adversary, 20000);
    std::printf("Drone from its file: %.4f ms; drone from the warm pool: %.5f ms; reuse %.0f x cheaper (goal >= 50)\n",
                built, reused, built / reused);

    {
        UnitManager manager;
        const std::string shipFile = runningShipFile();
        RandomGenerator& random = RandomGenerator::shared();
        for (int i = 0; i < UnitManager::poolCapacity; ++i)
        {
            const Ogre::Vector3 place = random.randomVector(400.0f);
            auto* ship = new UnitHuman(&human, shipFile, &place, &identity);
            ship->setStructureEnabled(false);
            manager.getPools()[0].add(ship, -1);
        }
        const BenchmarkTiming::StepCost cost = BenchmarkTiming::logicAndPhysicsSteps(
            steps, world.clock(), world.physics(), [&manager] { manager.update(); });
        std::printf("%zu ships of 7 propellers: unit manager logic step %.3f ms, physics step %.3f ms per step\n",
                    manager.getPools()[0].getActive().size(), cost.logicMs, cost.physicsMs);
        std::filesystem::remove(shipFile);
    }
    return 0;
}
