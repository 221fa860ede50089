#pragma once
// One muzzle of a weapon with cannons: where it sits and points in the weapon's frame, its extra
// roll, and the firing turns (inclusive range) in which it fires.

#include <OgreVector.h>

#include <cstdint>

class XmlElement;

class WeaponCannon
{
public:
    WeaponCannon() = default;
    virtual ~WeaponCannon() = default;

    // Reads the element's "WeaponCannonData" ("Roll" in degrees).
    virtual void load(XmlElement* element);
    // Appends "WeaponCannonData" to element.
    virtual void save(XmlElement* element) const;

    bool firesInTurn(int32_t turn) const { return firingTurnStart <= turn && turn <= firingTurnEnd; }

    int32_t firingTurnStart = 0;
    int32_t firingTurnEnd = 0;
    float roll = 0.0f; // radians
    Ogre::Vector3 firingPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 firingDirection = Ogre::Vector3::UNIT_Z;
};
