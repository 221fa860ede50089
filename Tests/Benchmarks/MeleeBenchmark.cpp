// Cost of the blade: 10 arsenal ships, each carrying only the arsenal ship's blade, swinging one
// swing after another at one target ahead, through one logic and one frame step of the ships and
// their blades (loading, the eased sweep with its hit rays, damage and pushes, the trail points),
// in milliseconds per step; beside it the same ships with their blades idle. No window: the trails'
// chains are not drawn.
// Run in a Release build from Bin/ (the unit and projectile files): MeleeBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkPlayer.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"

#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/WeaponProjectileLoadedMelee.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
using BenchmarkTiming::Clock;
using BenchmarkTiming::millisecondsSince;

constexpr int shipCount = 10;

// The arsenal ship's file with its weaponry cut down to its first weapon, the blade.
std::string bladeShipFile()
{
    std::ifstream in(std::string(UnitManager::unitFolder) + "ShipArsenal.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const size_t sectionStart = content.find("<WEAPONRYWEAPONSHUMAN");
    const size_t bladeStart = content.find("<Weapon ", sectionStart);
    const size_t bladeEnd = content.find("</Weapon>", bladeStart) + 9;
    const size_t sectionEnd = content.find("</WEAPONRYWEAPONSHUMAN>", sectionStart) + 23;
    if (sectionStart == std::string::npos || bladeStart == std::string::npos || sectionEnd < sectionStart)
        return std::string();
    const std::string section = "<WEAPONRYWEAPONSHUMAN Number=\"1\">\n" +
                                content.substr(bladeStart, bladeEnd - bladeStart) + "\n</WEAPONRYWEAPONSHUMAN>";
    content.replace(sectionStart, sectionEnd - sectionStart, section);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "MeleeBenchmarkShip.xml";
    std::ofstream(path) << content;
    return path.string();
}

std::string targetFile()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "MeleeBenchmarkTarget.xml";
    std::ofstream(path)
        << "<?xml version=\"1.0\" ?><COMPOUND><GENERAL LinearVelocityLossPerSecond=\"1\" "
           "AngularVelocityLossPerSecond=\"1\" InitialScaleX=\"1\" InitialScaleY=\"1\" InitialScaleZ=\"1\" />"
           "<HULL Number=\"1\"><Hull HullType=\"0\"><ObjectData ModelFileName=\"drone0.mesh\" ScaleX=\"2\" "
           "ScaleY=\"2\" ScaleZ=\"2\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"0\" OrientationW=\"1\" "
           "OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" /><PhysicalObjectData "
           "CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"1\" ObjectMass=\"1000\" /><AliveObjectData "
           "ObjectMaximumLife=\"1000000\" ObjectArmor=\"0\" /><ComponentData HullIndexParent=\"-1\" /></Hull></HULL>"
           "</COMPOUND>";
    return path.string();
}

WeaponProjectileLoadedMelee* bladeOf(Unit& ship)
{
    auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(ship.getWeaponry());
    return weapons && !weapons->getGroups()[0].empty()
               ? dynamic_cast<WeaponProjectileLoadedMelee*>(weapons->getGroups()[0].front())
               : nullptr;
}

struct Cost
{
    double milliseconds = 0.0;
    int swings = 0;
};

// Milliseconds per step of every ship's logic step and rendered frame with their blades' projectiles;
// swinging keeps the blades' triggers pulled, so that each swing follows the last after its reload.
Cost measure(std::vector<std::unique_ptr<UnitHuman>>& ships, int steps, bool swinging)
{
    GameClock* clock = Singleton<GameClock>::instance;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    ProjectileManager& projectiles = *Singleton<ProjectileManager>::instance;
    Cost cost;
    std::vector<bool> wasSwinging(ships.size(), false);
    for (int step = 0; step < steps; ++step)
    {
        clock->gameMs += 10;
        const Clock::time_point start = Clock::now();
        for (size_t index = 0; index < ships.size(); ++index)
        {
            UnitHuman& ship = *ships[index];
            if (WeaponProjectileLoadedMelee* blade = bladeOf(ship))
            {
                if (!swinging)
                    blade->triggerIdle();
                else if (step == 0)
                    blade->triggerPrimary();
                else
                    blade->triggerSecondary();
                if (blade->isEngaged() && !wasSwinging[index])
                    ++cost.swings;
                wasSwinging[index] = blade->isEngaged();
            }
            ship.update();
            ship.updateVisuals();
        }
        projectiles.update();
        projectiles.updateFrame();
        cost.milliseconds += millisecondsSince(start);
        physics->stepSimulation(0.01f);
    }
    cost.milliseconds /= steps;
    return cost;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    if (!BenchmarkData::enterGameFolder("MeleeBenchmark", {std::string(UnitManager::unitFolder) + "ShipArsenal.xml",
                                                           ProjectileManager::typePath(16),
                                                           ProjectileManager::typePath(17)}))
        return 1;
    BenchmarkWorld world(false);
    world.clock().renderStepSeconds = 0.01f;
    world.clock().renderStep = true;
    registerProjectileName("Projectile");
    Singleton<ProjectileManager>::create();
    {
        BenchmarkPlayer human(0, 0, 0);
        BenchmarkPlayer adversary(1, 1, 1);
        const std::string shipPath = bladeShipFile();
        const std::string targetPath = targetFile();
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        std::vector<std::unique_ptr<UnitHuman>> ships;
        for (int index = 0; index < shipCount; ++index)
        {
            const Ogre::Vector3 place(20.0f * static_cast<float>(index), 0.0f, 0.0f);
            ships.push_back(std::make_unique<UnitHuman>(&human, shipPath, &place, &identity));
        }
        // Without a scene a part's pose is not taken from its hull's body: every blade sweeps about
        // the muzzle the unit file gives it, near the origin, so one target ahead takes the rays.
        const Ogre::Vector3 ahead(0.0f, -0.3f, 7.0f);
        auto target = std::make_unique<UnitAI>(&adversary, targetPath, &ahead, &identity, 17);
        if (!bladeOf(*ships.front()))
        {
            std::fprintf(stderr, "MeleeBenchmark: the ships carry no blade\n");
            return 1;
        }
        const Cost idle = measure(ships, steps, false);
        const Cost swinging = measure(ships, steps, true);
        std::printf("%d blades swinging (%d swings): %.4f ms per logic and frame step; the same ships idle: "
                    "%.4f ms; swinging costs %.2f x idle (the target lost %.0f life)\n",
                    shipCount, swinging.swings, swinging.milliseconds, idle.milliseconds,
                    swinging.milliseconds / idle.milliseconds, 1.0e6f - target->getLife());
        ships.clear();
        target.reset();
        Singleton<ProjectileManager>::instance->clear();
        std::filesystem::remove(shipPath);
        std::filesystem::remove(targetPath);
    }
    Singleton<ProjectileManager>::destroy();
    return 0;
}
