#pragma once
// Builds a weapon from its "Weapon" element by the element's "WeaponType".
//
//   0 WeaponProjectile           5 WeaponProximity
//   1 WeaponProjectileAutoAim    6 WeaponLaser
//   2 WeaponProjectileChain      7 WeaponUnit
//   3 WeaponProjectileLoaded     8 WeaponProjectileLoadedMelee
//   4 WeaponAffector             9 WeaponProjectileHook
//
// The types whose classes this build lacks build nothing (logged once per type).

#include <cstdint>

class ComponentOwner;
class Weapon;
class XmlElement;

namespace WeaponFactory
{
enum WeaponType : int32_t
{
    projectile = 0,
    projectileAutoAim = 1,
    projectileChain = 2,
    projectileLoaded = 3,
    affector = 4,
    proximity = 5,
    laser = 6,
    unit = 7,
    projectileLoadedMelee = 8,
    projectileHook = 9,
};

// The new weapon (caller owns it, delete through Weapon); null for a type without a class.
Weapon* createWeapon(int32_t type, XmlElement* element, ComponentOwner* owner);
}
