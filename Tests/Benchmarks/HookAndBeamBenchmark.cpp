// Cost of the hook and the proximity weapons, each against a baseline run beside it:
// 1. 10 ships, each carrying one proximity weapon of four cannons that burns a target of the
//    unit manager, through one logic step and one rendered frame of every ship (the searches, the
//    damage and the beams' flicker included), in milliseconds per step while the beams hold
//    their target, against the same ships with their beams idle. No window: the beams' chains
//    are not drawn, their elements are still rebuilt every frame.
// 2. A hook's rope reeled in: the rope manager's step, the hook's reel and the physics step of the
//    soft-body world, against the same rope hanging between the same bodies unreeled.
// Run in a Release build (its unit files are written to the temporary folder):
//   HookAndBeamBenchmark [steps]

#include "BenchmarkPlayer.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/Units/Weapons/WeaponProjectileHook.h"
#include "Game/Units/Weapons/WeaponProximity.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/SoftObjectRope.h"

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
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

std::string hull(float life, float mass)
{
    std::ostringstream out;
    out << "<HULL Number=\"1\"><Hull HullType=\"0\"><ObjectData ModelFileName=\"drone0.mesh\" ScaleX=\"1\" "
           "ScaleY=\"1\" ScaleZ=\"1\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"0\" OrientationW=\"1\" "
           "OrientationX=\"0\" OrientationY=\"0\" OrientationZ=\"0\" /><PhysicalObjectData "
           "CollisionModelFileName=\"SPHEROID\" ObjectMaterial=\"1\" ObjectMass=\""
        << mass << "\" /><AliveObjectData ObjectMaximumLife=\"" << life
        << "\" ObjectArmor=\"0\" /><ComponentData HullIndexParent=\"-1\" /></Hull></HULL>";
    return out.str();
}

std::string weaponHead(int type, int priority, int cannons)
{
    std::ostringstream out;
    out << "<Weapon WeaponType=\"" << type << "\"><ObjectData ModelFileName=\"laser0.mesh\" ScaleX=\"1\" ScaleY=\"1\" "
        << "ScaleZ=\"1\" PositionX=\"0\" PositionY=\"0\" PositionZ=\"1.5\" OrientationW=\"1\" OrientationX=\"0\" "
           "OrientationY=\"0\" OrientationZ=\"0\" /><AliveObjectData ObjectMaximumLife=\"40\" ObjectArmor=\"0\" />"
           "<ComponentData HullIndexParent=\"0\" LocalDirectionX=\"0\" LocalDirectionY=\"0\" LocalDirectionZ=\"1\" />"
           "<WeaponData WeaponPriority=\""
        << priority << "\" WeaponBehaviour=\"3\" ReloadTime=\"0.5\" HasLock=\"0\" AffectorType=\"-1\" />"
        << "<WeaponWithCannonsData MaximumTurretAngle=\"0\" /><Cannons Number=\"" << cannons << "\" FiringTurnMaximum=\"0\">";
    const float offsets[4][2] = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {-0.4f, 0.4f}, {0.4f, 0.4f}};
    for (int cannon = 0; cannon < cannons; ++cannon)
        out << "<WeaponCannon><WeaponCannonData FiringTurnStart=\"0\" FiringTurnEnd=\"0\" Roll=\"0\" FiringPositionX=\""
            << offsets[cannon % 4][0] << "\" FiringPositionY=\"" << offsets[cannon % 4][1]
            << "\" FiringPositionZ=\"1.5\" FiringDirectionX=\"0\" FiringDirectionY=\"0\" FiringDirectionZ=\"1\" "
               "/></WeaponCannon>";
    out << "</Cannons>";
    return out.str();
}

// A ship of one hull carrying a burning proximity weapon of four cannons (group 2) and a hook
// (group 1).
std::string shipFile()
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\" ?><COMPOUND><GENERAL LinearVelocityLossPerSecond=\"0.6\" "
           "AngularVelocityLossPerSecond=\"3\" InitialScaleX=\"1\" InitialScaleY=\"1\" InitialScaleZ=\"1\" />"
        << hull(1000.0f, 1000.0f) << "<WEAPONRYWEAPONSHUMAN Number=\"2\">" << weaponHead(5, 2, 4)
        << "<WeaponProximityData FireDistance=\"300\" FireAngle=\"-1\" FireDamage=\"10\" LockTime=\"2\" Width=\"1.5\" "
           "WeaponDamageType=\"1\" /></Weapon>"
        << weaponHead(9, 1, 1)
        << "<WeaponCompoundObjectData MaximumAmmo=\"-1\" /><WeaponProjectileData ProjectileType=\"23\" />"
           "<WeaponProjectileHookData HookPositionX=\"0\" HookPositionY=\"0\" HookPositionZ=\"1\" /></Weapon>"
           "</WEAPONRYWEAPONSHUMAN></COMPOUND>";
    return out.str();
}

std::string targetFile()
{
    return "<?xml version=\"1.0\" ?><COMPOUND><GENERAL LinearVelocityLossPerSecond=\"1\" "
           "AngularVelocityLossPerSecond=\"1\" InitialScaleX=\"1\" InitialScaleY=\"1\" InitialScaleZ=\"1\" />" +
           hull(1.0e6f, 1.0f) + "</COMPOUND>";
}

std::string writeTemporary(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

Weapon* weaponOf(Unit& ship, int group)
{
    auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(ship.getWeaponry());
    return weapons && !weapons->getGroups()[static_cast<size_t>(group)].empty()
               ? weapons->getGroups()[static_cast<size_t>(group)].front()
               : nullptr;
}

// Milliseconds per step of every ship's logic step and rendered frame; firing holds the beams.
double measureBeams(std::vector<std::unique_ptr<UnitHuman>>& ships, int steps, bool firing)
{
    GameClock* clock = Singleton<GameClock>::instance;
    double total = 0.0;
    for (int step = 0; step < steps; ++step)
    {
        clock->gameMs += 10;
        const Clock::time_point start = Clock::now();
        for (const auto& ship : ships)
        {
            if (Weapon* beam = weaponOf(*ship, 2))
            {
                if (firing)
                    beam->triggerSecondary();
                else
                    beam->triggerIdle();
            }
            ship->update();
            ship->updateVisuals();
        }
        total += millisecondsSince(start);
    }
    return total / steps;
}

// Milliseconds per step of the rope manager, the hook's reel (when reeling) and the physics step.
double measureRope(WeaponProjectileHook& hook, int steps, bool reeling)
{
    GameClock* clock = Singleton<GameClock>::instance;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    RopeManager* ropes = Singleton<RopeManager>::instance;
    double total = 0.0;
    for (int step = 0; step < steps; ++step)
    {
        clock->gameMs += 10;
        const Clock::time_point start = Clock::now();
        ropes->update();
        if (reeling)
            hook.reel();
        physics->stepSimulation(0.01f);
        ropes->updateFrame();
        total += millisecondsSince(start);
    }
    return total / steps;
}

// The soft-body world information the game fills in at start-up.
void prepareSoftBodies(PhysicsManager& physics)
{
    btSoftBodyWorldInfo* info = physics.getSoftBodyWorldInfo();
    info->m_broadphase = physics.getWorld()->getBroadphase();
    info->m_dispatcher = physics.getWorld()->getDispatcher();
    info->m_gravity.setZero();
    info->air_density = 0.0f;
    info->m_sparsesdf.Initialize();
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    BenchmarkWorld world(false);
    world.clock().renderStepSeconds = 0.01f;
    world.clock().renderStep = true;
    prepareSoftBodies(world.physics());
    Singleton<PlayerManager>::create();
    Singleton<UnitManager>::create();
    Singleton<RopeManager>::create();
    int status = 0;
    {
        // The players as a game mode makes them (the player manager owns them): their teams tell
        // the searches whom to look for.
        auto* human = new BenchmarkPlayer(0, 0, 0);
        auto* adversary = new BenchmarkPlayer(1, 1, 1);
        Singleton<PlayerManager>::instance->getPool().add(human, 0);
        Singleton<PlayerManager>::instance->getPool().add(adversary, 1);
        const std::string shipPath = writeTemporary("HookAndBeamBenchmarkShip.xml", shipFile());
        const std::string targetPath = writeTemporary("HookAndBeamBenchmarkTarget.xml", targetFile());
        const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
        std::vector<std::unique_ptr<UnitHuman>> ships;
        for (int index = 0; index < shipCount; ++index)
        {
            const Ogre::Vector3 place(20.0f * static_cast<float>(index), 0.0f, 0.0f);
            ships.push_back(std::make_unique<UnitHuman>(human, shipPath, &place, &identity));
        }
        // The target joins the adversary's pool, where the weapons' searches look (the manager
        // deletes it). It needs an active weapon to be found: it borrows the ship file.
        const Ogre::Vector3 ahead(90.0f, 0.0f, 60.0f);
        auto* target = new UnitAI(adversary, shipPath, &ahead, &identity, 17);
        target->enableSimulation(true); // the searches take hulls that are always active only
        target->setMaximumLife(1.0e9f);    // it outlives every beam
        target->setLife(1.0e9f);
        Singleton<UnitManager>::instance->getPools()[1].add(target, 17);
        auto* beam = dynamic_cast<WeaponProximity*>(weaponOf(*ships.front(), 2));
        auto* hook = dynamic_cast<WeaponProjectileHook*>(weaponOf(*ships.front(), 1));
        if (!beam || !hook)
        {
            std::fprintf(stderr, "HookAndBeamBenchmark: the ships carry no proximity weapon or no hook\n");
            status = 1;
        }
        else
        {
            world.clock().gameMs += 1000; // past the reload time
            const double idle = measureBeams(ships, steps, false);
            const double firing = measureBeams(ships, steps, true);
            std::printf("%d four-cannon proximity weapons holding their target: %.4f ms per logic and frame step; "
                        "the same weapons idle: %.4f ms; holding costs %.2f x idle (%s)\n",
                        shipCount, firing, idle, firing / idle,
                        beam->isEngaged() ? "locked" : "NOT LOCKED: the search found nothing");
            for (const auto& ship : ships)
                if (Weapon* weapon = weaponOf(*ship, 2))
                    weapon->triggerIdle();

            // A rope from the first ship to the target, reeled from its length of about 100 units.
            const Ogre::Vector3 point = ahead - Ogre::Vector3(0.0f, 0.0f, 1.0f);
            hook->onProjectileContact(nullptr, target, 0, point);
            hook->step();
            SoftObjectRope* rope = hook->getRope();
            if (!rope)
            {
                std::fprintf(stderr, "HookAndBeamBenchmark: the hook tied no rope\n");
                status = 1;
            }
            else
            {
                const int ropeSteps = std::min(steps, 150); // 0.99^150 of 100 units stays above 10
                const double hanging = measureRope(*hook, ropeSteps, false);
                const double reeled = measureRope(*hook, ropeSteps, true);
                std::printf("A hook's rope of %d nodes reeled in: %.4f ms per step (rope tasks, reel, physics); the "
                            "same rope hanging: %.4f ms; reeling costs %.2f x hanging (rope now %.1f units)\n",
                            rope->getNodeCount(), reeled, hanging, reeled / hanging,
                            hook->getRope() ? hook->getRope()->getLength() : 0.0f);
            }
        }
        Singleton<RopeManager>::instance->clear();
        ships.clear();
        std::filesystem::remove(shipPath);
        std::filesystem::remove(targetPath);
    }
    Singleton<RopeManager>::destroy();
    Singleton<UnitManager>::destroy();
    Singleton<PlayerManager>::destroy();
    return status;
}
