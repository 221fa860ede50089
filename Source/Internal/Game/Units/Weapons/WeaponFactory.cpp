/*
 * Turns a weapon type number into a new object of the matching class, handing the XML element and
 * the owner on to its constructor. A number without a case yields null and one log line, so
 * callers must be ready for a missing weapon. The set of numbers already reported lives as long as
 * the program and is shared by all callers.
 */
#include "Game/Units/Weapons/WeaponFactory.h"

#include "Game/Units/Weapons/WeaponAffector.h"
#include "Game/Units/Weapons/WeaponLaser.h"
#include "Game/Units/Weapons/WeaponProjectile.h"
#include "Game/Units/Weapons/WeaponProjectileAutoAim.h"
#include "Game/Units/Weapons/WeaponProjectileChain.h"
#include "Game/Units/Weapons/WeaponProjectileLoaded.h"
#include "Game/Units/Weapons/WeaponProjectileLoadedMelee.h"
#include "Game/Units/Weapons/WeaponProjectileHook.h"
#include "Game/Units/Weapons/WeaponProximity.h"
#include "Game/Units/Weapons/WeaponUnit.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <mutex>
#include <set>
#include <string>

namespace
{
// Logs a type without a class once, naming the file that asks for it.
void reportMissingClass(int32_t type, const XmlElement* element)
{
    // The lock covers the set and the logging, so two threads that meet the same type write one
    // line between them.
    static std::mutex guard;
    static std::set<int32_t> reported;
    std::lock_guard<std::mutex> lock(guard);
    // insert() reports true just for a new number. A second file asking for type 12 gets null as
    // well, but no line of its own.
    if (reported.insert(type).second)
        logFileLine(element, "attribute \"WeaponType\" is " + std::to_string(type) + ": no weapon class; no weapon built", 2);
}
}

namespace WeaponFactory
{
Weapon* createWeapon(int32_t type, XmlElement* element, ComponentOwner* owner)
{
    switch (type)
    {
    case projectile: return new WeaponProjectile(element, owner);
    case projectileAutoAim: return new WeaponProjectileAutoAim(element, owner);
    case projectileChain: return new WeaponProjectileChain(element, owner);
    case projectileLoaded: return new WeaponProjectileLoaded(element, owner);
    case affector: return new WeaponAffector(element, owner);
    case proximity: return new WeaponProximity(element, owner);
    case laser: return new WeaponLaser(element, owner);
    case projectileLoadedMelee: return new WeaponProjectileLoadedMelee(element, owner);
    case unit: return new WeaponUnit(element, owner);
    case projectileHook: return new WeaponProjectileHook(element, owner);
    default: reportMissingClass(type, element); return nullptr;
    }
}
}
