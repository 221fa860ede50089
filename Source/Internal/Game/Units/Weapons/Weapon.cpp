#include "Game/Units/Weapons/Weapon.h"

#include "Game/ShellLog.h"

void Weapon::hitWithHook(Projectile* hook, btCollisionShape*, Element* other, btCollisionShape*,
                         const Ogre::Vector3& point)
{
    logShellCall("Weapon " + describe(this),
                 "hitWithHook(" + describe(hook) + ", " + describe(other) + ", " + describe(point) + ")");
}
