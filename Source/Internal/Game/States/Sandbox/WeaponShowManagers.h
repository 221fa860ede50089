#pragma once
// The projectile and rope managers that the weapon shows' blades, hooks and loads launch
// through: made here when no other show made them, and then stepped and cleared only here, so
// that two shows never step one manager twice.

#include "Game/States/Sandbox/OwnedSingletons.h"

class ProjectileManager;
class RopeManager;

class WeaponShowManagers
{
public:
    WeaponShowManagers();
    ~WeaponShowManagers();
    WeaponShowManagers(const WeaponShowManagers&) = delete;
    WeaponShowManagers& operator=(const WeaponShowManagers&) = delete;

    // Once per logic step: the managers made here.
    void fixedUpdate();
    // Once per pass: the managers made here.
    void update();
    // Deletes the projectiles and ropes of the managers made here, and those managers. Called
    // before the ships whose bodies they hang on go; nothing is left to step afterwards.
    void destroy();

    ProjectileManager* getProjectiles() const { return projectiles; }
    RopeManager* getRopes() const { return ropes; }
    bool ownsProjectiles() const { return ownProjectiles; }
    bool ownsRopes() const { return ownRopes; }

private:
    OwnedSingletons owned;
    RopeManager* ropes = nullptr;
    ProjectileManager* projectiles = nullptr;
    bool ownRopes = false;
    bool ownProjectiles = false;
};
