#pragma once
// A launcher whose volleys put units into play: every firing cannon creates a unit of one
// UnitType at its muzzle, and the launcher machinery gives it its growth, launch velocity and
// life time. A launched AI unit gets a contact damage and is sent DistanceToTravel straight
// ahead on a launch run. UnitType 9 (the soul) spends one of the player's souls per unit instead
// of ammunition, and a human player's souls fly for the adversary player.

#include "Game/Units/Weapons/WeaponCompoundObject.h"

#include <cstdint>
#include <set>

class Unit;

class WeaponUnit : public WeaponCompoundObject
{
public:
    static constexpr int32_t soulType = 9;
    static constexpr int soulSpentEvent = 2005;

    WeaponUnit(XmlElement* element, ComponentOwner* owner);
    ~WeaponUnit() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveUnitData(element); }
    void refresh() override;
    void fire() override;
    void playLaunchSound(const Ogre::Vector3& position) override;
    bool hasAmmo() override;
    Element* launchFromCannon(int cannon) override;
    void consumeAmmo() override;

    virtual Unit* launchUnit(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    // The unit placed; null when the unit manager built none (the cannon then launches nothing).
    virtual Unit* createUnit(int32_t type, const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    virtual void saveUnitData(XmlElement* element);

    // What a launched AI unit is given: its contact damage, a movement target DistanceToTravel
    // ahead at full speed and the launch run of its agent. Other units get nothing.
    void prepareLaunched(Unit* unit);

    // Reads "WeaponUnitData".
    void loadUnitData(XmlElement* element);

    int32_t getUnitType() const { return unitType; }
    float getDistanceToTravel() const { return distanceToTravel; }
    float getDamageOnImpact() const { return damageOnImpact; }

private:
    int32_t unitType = -1;
    float distanceToTravel = 0.0f;
    float damageOnImpact = 0.0f;
    // Unit types that launched nothing, logged once each.
    static std::set<int32_t> reportedTypes;
};
