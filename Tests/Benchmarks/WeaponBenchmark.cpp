// Cost of firing weapons: 50 ships of 5 weapons each (the ship's twin gun, once in every group)
// with every trigger pulled, through one logic and one frame step of the units and their
// projectiles and one physics step, in milliseconds per step; the part of the weapons and units
// is reported apart from the shots in flight, whose steps and physics grow with their number.
// Beside it the same ships with their weapons idle: the ratio is what firing costs the weapons and
// units on top of carrying the weapons.
// Run in a Release build from Bin/ (the unit and projectile files): WeaponBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
using BenchmarkTiming::Clock;
using BenchmarkTiming::millisecondsSince;
constexpr int shipCount = 50;
constexpr int weaponsPerShip = 5;

class BenchmarkPlayer : public Player
{
public:
    BenchmarkPlayer(int index, int team, int adversary) : Player("BenchmarkPlayer", index, team, adversary) {}
    void addUnit(Unit*, UnitAgent*) override {}
};

// The ship's file with its weaponry replaced by five copies of its twin gun, one per group.
std::string fiveGunShipFile()
{
    std::ifstream in(std::string(UnitManager::unitFolder) + "Ship.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const size_t sectionStart = content.find("<WEAPONRYWEAPONSHUMAN");
    const size_t gunStart = content.find("<Weapon ", sectionStart);
    const size_t gunEnd = content.find("</Weapon>", gunStart) + 9;
    const size_t sectionEnd = content.find("</WEAPONRYWEAPONSHUMAN>", sectionStart) + 23;
    const std::string gun = content.substr(gunStart, gunEnd - gunStart);
    std::string section = "<WEAPONRYWEAPONSHUMAN Number=\"5\">\n";
    for (int group = 0; group < weaponsPerShip; ++group)
    {
        std::string copy = gun;
        const size_t at = copy.find("WeaponPriority=\"0\"");
        copy.replace(at, 18, "WeaponPriority=\"" + std::to_string(group) + "\"");
        section += copy + "\n";
    }
    section += "</WEAPONRYWEAPONSHUMAN>";
    content.replace(sectionStart, sectionEnd - sectionStart, section);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "WeaponBenchmarkShip.xml";
    std::ofstream(path) << content;
    return path.string();
}

struct StepCost
{
    double total = 0.0;   // ms per step
    double weapons = 0.0; // of which the triggers and the units' logic and frame steps
    size_t shots = 0;     // the most shots in flight
};

// Milliseconds per step of 50 armed ships, their weapons pulled each step or left idle.
StepCost stepCost(Player& human, const std::string& shipFile, int steps, bool firing)
{
    GameClock* clock = Singleton<GameClock>::instance;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    UnitManager units;
    Singleton<ProjectileManager>::create();
    ProjectileManager& projectiles = *Singleton<ProjectileManager>::instance;
    RandomGenerator& random = RandomGenerator::shared();
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    std::vector<ModuleWeaponryWeapons*> weaponries;
    for (int i = 0; i < shipCount; ++i)
    {
        const Ogre::Vector3 place = random.randomVector(400.0f);
        auto* ship = new UnitHuman(&human, shipFile, &place, &identity);
        ship->setStructureEnabled(false);
        units.getPools()[0].add(ship, -1);
        weaponries.push_back(dynamic_cast<ModuleWeaponryWeapons*>(ship->getWeaponry()));
    }
    StepCost cost;
    for (int step = 0; step < steps; ++step)
    {
        clock->gameMs += 10;
        clock->renderStep = true;
        const Clock::time_point start = Clock::now();
        if (firing)
            for (ModuleWeaponryWeapons* weaponry : weaponries)
                if (weaponry)
                    weaponry->forEachWeapon([](Weapon* weapon) { weapon->triggerSecondary(); });
        units.update();
        units.updateFrame();
        cost.weapons += millisecondsSince(start);
        projectiles.update();
        projectiles.updateFrame();
        physics->stepSimulation(0.01f);
        cost.total += millisecondsSince(start);
        cost.shots = std::max(cost.shots, projectiles.getPool().getActive().size());
    }
    units.clear();
    projectiles.clear();
    Singleton<ProjectileManager>::destroy();
    cost.total /= steps;
    cost.weapons /= steps;
    return cost;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    if (!BenchmarkData::enterGameFolder("WeaponBenchmark",
                                        {std::string(UnitManager::unitFolder) + "Ship.xml", ProjectileManager::typePath(1)}))
        return 1;
    BenchmarkWorld world(true);
    registerProjectileName("Projectile");
    BenchmarkPlayer human(0, 0, 0);

    const std::string shipFile = fiveGunShipFile();
    const StepCost idle = stepCost(human, shipFile, steps, false);
    const StepCost firing = stepCost(human, shipFile, steps, true);
    std::printf("%d ships of %d weapons, one logic and frame step: firing %.3f ms, of which the weapons and units "
                "%.3f ms and the %zu shots in flight (their steps and physics) the rest; idle %.3f ms; the weapons' "
                "part costs %.2f x the idle step\n",
                shipCount, weaponsPerShip, firing.total, firing.weapons, firing.shots, idle.total,
                firing.weapons / idle.total);
    std::filesystem::remove(shipFile);
    return 0;
}
