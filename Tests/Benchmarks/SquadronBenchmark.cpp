// Cost of the AI: 50 AI units of four types (four groups: hornets, lancers, wardens, squids) of
// the computer player fighting the player's ship, through one logic step of the player (its unit
// groups) and of the unit manager (agents, AI movement, AI weaponry, weapons), in milliseconds per
// step; the goal is under 2 ms. Beside it, the baseline: the same units with the AI switched off
// (not computer controlled, groups not stepped), so the ratio shows what the AI adds.
// Run in a Release build, from anywhere (it reads the unit files through the game's Bin/ folder):
// SquadronBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkPlayer.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;

struct Squad
{
    int type;
    int count;
};
const Squad squads[] = {{12, 20}, {10, 14}, {7, 8}, {6, 8}};

// Milliseconds per logic step of the player and the units (physics stepped apart, not counted).
double stepCost(int steps, GameClock& clock, ComputerPlayer& computer, UnitManager& manager, bool groups)
{
    const BenchmarkTiming::StepCost cost =
        BenchmarkTiming::logicAndPhysicsSteps(steps, clock, *Singleton<PhysicsManager>::instance, [&] {
            if (groups)
                computer.update();
            manager.update();
        });
    return cost.logicMs;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    if (!BenchmarkData::enterGameFolder("SquadronBenchmark",
                                        {UnitManager::typeTablePath, std::string(UnitManager::unitFolder) + "Hornet.xml",
                                         std::string(UnitManager::unitFolder) + "Lancer.xml",
                                         std::string(UnitManager::unitFolder) + "Warden.xml",
                                         std::string(UnitManager::unitFolder) + "Squid.xml",
                                         std::string(UnitManager::unitFolder) + "Ship.xml"}))
        return 1;
    BenchmarkWorld world(false);
    GameClock* clock = &world.clock();
    Singleton<ProjectileManager>::create();
    Singleton<PlayerManager>::create();
    Singleton<UnitManager>::create();
    {
        // The players as a game mode makes them: their teams tell the units whom to fight.
        auto* human = new BenchmarkPlayer(0, 0, 0);
        auto* computer = new ComputerPlayer("BenchmarkComputer", 1, 1, 1);
        computer->createControllers();
        Singleton<PlayerManager>::instance->getPool().add(human, 0);
        Singleton<PlayerManager>::instance->getPool().add(computer, 1);
        UnitManager& manager = *Singleton<UnitManager>::instance;
        UnitHuman* ship = manager.createPlayerShip(human, Ogre::Vector3::ZERO, identity, Ogre::Vector3::UNIT_Z, "Ship.xml");
        RandomGenerator& random = RandomGenerator::shared();
        std::vector<UnitAI*> units;
        for (const Squad& squad : squads)
            for (int index = 0; index < squad.count; ++index)
            {
                const Ogre::Vector3 place = Ogre::Vector3(0.0f, 0.0f, 400.0f) + random.randomVector(200.0f);
                if (UnitAI* unit = manager.createUnit(squad.type, computer, place, identity, 1.0f, false))
                {
                    unit->finishMaterialising();
                    units.push_back(unit);
                }
            }
        if (ship)
            ship->finishMaterialising();
        stepCost(100, *clock, *computer, manager, true); // warm up: the groups gather and attack
        int engaged = 0;
        for (UnitAI* unit : units)
            engaged += unit->getAgent() && unit->getAgent()->state >= 3;
        const double ai = stepCost(steps, *clock, *computer, manager, true);
        for (UnitAI* unit : units)
            unit->setStructureEnabled(false);
        const double idle = stepCost(steps, *clock, *computer, manager, false);
        std::printf("%zu AI units in four groups against the ship (%d in formation): logic step %.3f ms (goal < 2 ms); "
                    "the same units without AI %.3f ms; the AI costs %.2f x the idle step\n",
                    units.size(), engaged, ai, idle, idle > 0.0 ? ai / idle : 0.0);
        manager.clear();
        Singleton<ProjectileManager>::instance->clear();
    }
    Singleton<UnitManager>::destroy();
    Singleton<PlayerManager>::destroy();
    Singleton<ProjectileManager>::destroy();
    return 0;
}
