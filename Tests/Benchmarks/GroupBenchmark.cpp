// Cost of the unit groups. First, one group of 128 drones laying out each formation shape (the
// slot hand-out is quadratic in the members) against the same group without a formation, per
// group step. Second, 50 drones in four groups after one ship, per logic step of the group
// manager; the goal is well under the 2 ms that a whole logic step of such a fight may take.
// Run in a Release build, from anywhere (it reads the unit files through the game's Bin/ folder):
// GroupBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkPlayer.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitGroup.h"
#include "Game/Units/Core/UnitGroupManager.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
using BenchmarkTiming::Clock;
using BenchmarkTiming::millisecondsSince;

// A drone that flies in a group with the given formation.
class GroupedDrone : public UnitAI
{
public:
    GroupedDrone(Player* owner, const Ogre::Vector3& position, int type, int formation)
        : UnitAI(owner, std::string(UnitManager::unitFolder) + "Drone.xml", &position, &Ogre::Quaternion::IDENTITY,
                 type),
          formation(formation)
    {
    }
    int getFormationType() const override { return formation; }
    int getGroupBehaviourType() const override { return 0; }
    int getGroupAttackBehaviourType() const override { return 1; }
    float getGroupAttackSpeed() const override { return 100.0f; }
    float getFormationSeparationMultiplier() const override { return 5.0f; }

private:
    int formation;
};

const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;

// Drones of one type around a point in the player's pool, each with an agent handed to groups.
void addDrones(UnitManager& units, Player& player, UnitGroupManager& groups,
               std::vector<std::unique_ptr<UnitAgent>>& agents, int type, int formation, int count,
               const Ogre::Vector3& around)
{
    RandomGenerator& random = RandomGenerator::shared();
    for (int index = 0; index < count; ++index)
    {
        const Ogre::Vector3 place = around + random.randomVector(300.0f);
        auto* drone = new GroupedDrone(&player, place, type, formation);
        units.getPools()[static_cast<size_t>(player.getIndex())].add(drone, type);
        agents.push_back(std::make_unique<UnitAgent>(drone));
        groups.addUnit(agents.back().get());
    }
}

// Milliseconds per step of the manager, the clock moved on by 10 ms a step.
double stepCost(UnitGroupManager& groups, GameClock& clock, int steps)
{
    groups.update();
    const Clock::time_point start = Clock::now();
    for (int step = 0; step < steps; ++step)
    {
        clock.gameMs += 10;
        clock.gameTime.advance(10);
        groups.update();
    }
    return millisecondsSince(start) / steps;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    if (!BenchmarkData::enterGameFolder("GroupBenchmark", {UnitManager::typeTablePath,
                                                           std::string(UnitManager::unitFolder) + "Drone.xml"}))
        return 1;
    BenchmarkWorld world(false);
    GameClock* clock = &world.clock();
    Singleton<PlayerManager>::create();
    Singleton<UnitManager>::create();
    UnitManager& units = *Singleton<UnitManager>::instance;
    auto* human = new BenchmarkPlayer(0, 0, 0);
    auto* adversary = new BenchmarkPlayer(1, 1, 1);
    Singleton<PlayerManager>::instance->getPool().add(human, 0);
    Singleton<PlayerManager>::instance->getPool().add(adversary, 1);
    units.getPools()[0].add(new GroupedDrone(human, Ogre::Vector3::ZERO, 17, -1), 17);

    {
        double baseline = 0.0;
        for (int formation : {-1, 0, 1, 2, 4, 5, 6, 7, 8})
        {
            UnitGroupManager groups(adversary);
            std::vector<std::unique_ptr<UnitAgent>> agents;
            addDrones(units, *adversary, groups, agents, 12, formation, static_cast<int>(UnitGroup::memberReserve),
                      Ogre::Vector3(0, 0, 2000));
            const double cost = stepCost(groups, *clock, steps);
            if (formation == -1)
                baseline = cost;
            std::printf("128 drones, formation %2d: %.4f ms per step (%.1f x without a formation)\n", formation, cost,
                        baseline > 0.0 ? cost / baseline : 0.0);
            units.getPools()[1].clear();
        }
    }
    {
        UnitGroupManager groups(adversary);
        std::vector<std::unique_ptr<UnitAgent>> agents;
        const int formations[4] = {0, 2, 8, 9};
        for (int group = 0; group < 4; ++group)
            addDrones(units, *adversary, groups, agents, 30 + group, formations[group], group < 2 ? 13 : 12,
                      Ogre::Vector3(static_cast<float>(group) * 500.0f, 0, 2000));
        std::printf("50 drones in 4 groups: %.4f ms per group manager step (goal: well under 2 ms)\n",
                    stepCost(groups, *clock, steps));
        units.getPools()[1].clear();
    }

    Singleton<UnitManager>::destroy();
    Singleton<PlayerManager>::destroy();
    return 0;
}
