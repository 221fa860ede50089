/*
 * Notes for each manager whether an instance was there before asking for one, then steps and
 * clears only those whose flag says they were made here. Both steps run projectiles before ropes,
 * while the teardown clears ropes first.
 */
#include "Game/States/Sandbox/WeaponShowManagers.h"

#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Foundation/Singleton.h"

WeaponShowManagers::WeaponShowManagers()
{
    // Has to be read before the create call, since afterwards an instance could be the one just
    // made.
    ownRopes = !Singleton<RopeManager>::instance;
    ropes = owned.create<RopeManager>();
    // Without the part name the projectiles' hulls have no name to be built under.
    if (Projectile::partNames.empty())
        registerProjectileName("Projectile");
    ownProjectiles = !Singleton<ProjectileManager>::instance;
    projectiles = owned.create<ProjectileManager>();
}

WeaponShowManagers::~WeaponShowManagers()
{
    destroy();
}

void WeaponShowManagers::fixedUpdate()
{
    if (ownProjectiles && projectiles)
        projectiles->update();
    if (ownRopes && ropes)
        ropes->update();
}

void WeaponShowManagers::update()
{
    if (ownProjectiles && projectiles)
        projectiles->updateFrame();
    if (ownRopes && ropes)
        ropes->updateFrame();
}

void WeaponShowManagers::destroy()
{
    if (ownRopes && ropes)
        ropes->clear();
    if (ownProjectiles && projectiles)
        projectiles->clear();
    owned.destroyAll();
    // With pointers and flags reset, a second call, such as the destructor's after an explicit
    // destroy, skips the clears.
    ropes = nullptr;
    projectiles = nullptr;
    ownRopes = false;
    ownProjectiles = false;
}
