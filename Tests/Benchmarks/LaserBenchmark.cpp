// Cost of the beam weapon: 20 ships, each carrying one laser of four cannons, through one logic
// step and one rendered frame of every ship (the lasers' rays, damage, beam elements, sparks and
// rings included), in milliseconds per step while the lasers fire, against the same ships with
// their lasers idle. Every ray hits a target. No window: the beams' chains are not drawn, their
// elements are still rebuilt every frame.
// Run in a Release build (its unit files are written to the temporary folder): LaserBenchmark [steps]

#include "BenchmarkPlayer.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Weapons/WeaponLaser.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <chrono>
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

constexpr int shipCount = 20;

std::string hull(float life)
{
    std::ostringstream out;
    out << "<HULL Number=\"1\"><Hull HullType=\"0\"><ObjectData ModelFileName=\"drone0.mesh\" ScaleX=\"1\" "
           "ScaleY=\"1\" ScaleZ=\"1\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"0\" OrientationW=\"1\" "
           "OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" /><PhysicalObjectData "
           "CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"1\" ObjectMass=\"1000\" /><AliveObjectData "
           "ObjectMaximumLife=\""
        << life << "\" ObjectArmor=\"0\" /><ComponentData HullIndexParent=\"-1\" /></Hull></HULL>";
    return out.str();
}

// A ship of one hull whose weaponry is one laser of four cannons firing together for 60 s.
std::string shipFile()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" ?><COMPOUND><GENERAL LinearVelocityLossPerSecond=\"0.6\" "
           "AngularVelocityLossPerSecond=\"3\" InitialScaleX=\"1\" InitialScaleY=\"1\" InitialScaleZ=\"1\" />"
        << hull(1000.0f)
        << "<WEAPONRYWEAPONSHUMAN Number=\"1\"><Weapon WeaponType=\"6\"><ObjectData ModelFileName=\"laser0.mesh\" "
           "ScaleX=\"1\" ScaleY=\"1\" ScaleZ=\"1\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"1.5\" "
           "OrientationW=\"1\" OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" /><AliveObjectData "
           "ObjectMaximumLife=\"40\" ObjectArmor=\"0\" /><ComponentData HullIndexParent=\"0\" LocalDirectionX=\"0\" "
           "LocalDirectionY=\"0\" LocalDirectionZ=\"1\" /><WeaponData WeaponPriority=\"2\" WeaponBehaviour=\"3\" "
           "ReloadTime=\"0.5\" HasLock=\"0\" AffectorType=\"-1\" /><WeaponWithCannonsData MaximumTurretAngle=\"0\" />"
           "<Cannons Number=\"4\" FiringTurnMaximum=\"0\">";
    const float offsets[4][2] = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {-0.4f, 0.4f}, {0.4f, 0.4f}};
    for (const auto& offset : offsets)
        out << "<WeaponCannon><WeaponCannonData FiringTurnStart=\"0\" FiringTurnEnd=\"0\" Roll=\"0\" "
               "FiringPositionX=\""
            << offset[0] << "\" FiringPositionY=\"" << offset[1]
            << "\" FiringPositionZ=\"1.5\" FiringDirectionX=\"0\" FiringDirectionY=\"0\" FiringDirectionZ=\"1\" "
               "/></WeaponCannon>";
    out << "</Cannons><WeaponLaserData FireDistance=\"300\" FireDamage=\"10\" WarmUpTime=\"0.2\" CoolDownTime=\"1\" "
           "MinimumFireTime=\"0\" MaximumFireTime=\"60\" Width=\"1.5\" /></Weapon></WEAPONRYWEAPONSHUMAN></COMPOUND>";
    return out.str();
}

std::string targetFile()
{
    return "<?xml version=\"1.0\" ?><COMPOUND><GENERAL LinearVelocityLossPerSecond=\"1\" "
           "AngularVelocityLossPerSecond=\"1\" InitialScaleX=\"1\" InitialScaleY=\"1\" InitialScaleZ=\"1\" />" +
           hull(1.0e6f) + "</COMPOUND>";
}

std::string writeTemporary(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

Weapon* laserOf(Unit& ship)
{
    auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(ship.getWeaponry());
    return weapons && !weapons->getGroups()[2].empty() ? weapons->getGroups()[2].front() : nullptr;
}

// Milliseconds per step of every ship's logic step and rendered frame; firing pulls the lasers.
double measure(std::vector<std::unique_ptr<UnitHuman>>& ships, int steps, bool firing)
{
    GameClock* clock = Singleton<GameClock>::instance;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    double total = 0.0;
    for (int step = 0; step < steps; ++step)
    {
        clock->gameMs += 10;
        const Clock::time_point start = Clock::now();
        for (const auto& ship : ships)
        {
            if (Weapon* laser = laserOf(*ship))
            {
                if (!firing)
                    laser->triggerIdle();
                else if (step == 0)
                    laser->triggerPrimary();
                else
                    laser->triggerSecondary();
            }
            ship->update();
            ship->updateVisuals();
        }
        total += millisecondsSince(start);
        // The world moves on untimed, as between the game's logic steps (the rays see the bodies
        // where they are).
        physics->stepSimulation(0.01f);
    }
    return total / steps;
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    BenchmarkWorld world(false);
    world.clock().renderStepSeconds = 0.01f;
    world.clock().renderStep = true;
    {
        BenchmarkPlayer human(0, 0, 0);
        BenchmarkPlayer adversary(1, 1, 1);
        const std::string shipPath = writeTemporary("LaserBenchmarkShip.xml", shipFile());
        const std::string targetPath = writeTemporary("LaserBenchmarkTarget.xml", targetFile());
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        std::vector<std::unique_ptr<UnitHuman>> ships;
        std::vector<std::unique_ptr<UnitAI>> targets;
        for (int index = 0; index < shipCount; ++index)
        {
            const Ogre::Vector3 place(20.0f * static_cast<float>(index), 0.0f, 0.0f);
            ships.push_back(std::make_unique<UnitHuman>(&human, shipPath, &place, &identity));
        }
        // Without a scene a part's pose is not taken from its hull's body, so every laser's muzzles
        // stay where the unit file puts them, about the origin: one target ahead takes every ray.
        const Ogre::Vector3 ahead(0.0f, 0.0f, 60.0f);
        targets.push_back(std::make_unique<UnitAI>(&adversary, targetPath, &ahead, &identity, 17));
        if (!laserOf(*ships.front()))
        {
            std::fprintf(stderr, "LaserBenchmark: the ships carry no laser\n");
            return 1;
        }
        const double idle = measure(ships, steps, false);
        const double firing = measure(ships, steps, true);
        std::printf("%d four-cannon lasers firing: %.4f ms per logic and frame step; the same ships idle: %.4f ms; "
                    "firing costs %.2f x idle (their target lost %.0f life)\n",
                    shipCount, firing, idle, firing / idle, 1.0e6f - targets.front()->getLife());
        std::filesystem::remove(shipPath);
        std::filesystem::remove(targetPath);
    }
    return 0;
}
