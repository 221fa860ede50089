#pragma once
// The projectile corner of the test levels: a test launcher on the ship fires every projectile
// type in turn on a timer at target dummies (a computer player's compounds) that drift ahead of
// the ship. Bolts spark, explosives blow, missiles lock and trail, mines hover, blades stick and
// burst, the shield flourishes, a singularity binds a dummy, a white hole swallows one, the
// unstoppable counts down, and the hook weapon's stand-in ties a rope to what its hook strikes.
// The projectile, rope and unit managers are created here while no play state creates them and
// join the field's stand-in drivers.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <vector>

class Compound;
class Player;
class ProjectileManager;
class RopeManager;
class UnitManager;
class Weapon;
class WorldDrivers;

class ProjectileSandbox
{
public:
    static constexpr int dummyCount = 4;
    static constexpr uint32_t shotIntervalMs = 1200;
    static constexpr float shotSpeed = 500.0f;

    // The launcher is the ship (not owned); the drivers take the managers in their orders.
    ProjectileSandbox(Compound* ship, WorldDrivers& drivers);
    ~ProjectileSandbox();
    ProjectileSandbox(const ProjectileSandbox&) = delete;
    ProjectileSandbox& operator=(const ProjectileSandbox&) = delete;

    // Once per logic step: the dummies' drift and the timer.
    void fixedUpdate();

    // The order in which the launcher fires the types.
    static const std::vector<int>& firingOrder();
    int getShotsFired() const { return shotsFired; }
    ProjectileManager* getProjectiles() const { return projectiles; }
    RopeManager* getRopes() const { return ropes; }
    const std::vector<std::unique_ptr<Compound>>& getDummies() const { return dummies; }

private:
    void fire();
    // A dummy that is gone or left behind is placed again ahead of the ship.
    void replaceDummies();
    void placeDummy(Compound* dummy, int index);

    Compound* ship;
    WorldDrivers& drivers;
    OwnedSingletons owned; // the singletons this sandbox made, destroyed in reverse
    ProjectileManager* projectiles = nullptr;
    RopeManager* ropes = nullptr;
    UnitManager* units = nullptr;
    std::unique_ptr<Player> opponent;
    std::unique_ptr<Weapon> hookWeapon;
    std::vector<std::unique_ptr<Compound>> dummies;
    uint32_t nextShotMs = 0;
    int shotsFired = 0;
};
