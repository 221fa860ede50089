#pragma once
// The test levels' weapons: the flight ship's weaponry of "..//XML//Units//Ship.xml" fires from
// the default input profile at the flight's drones. The left button fires the twin guns (bolts
// from alternating muzzles), the right button locks on and its release launches four missiles a
// volley from the launcher, whose lights count the eight missiles down (the launcher reloads
// 3 s after its last one); group 3's turret points itself at the nearest drone and fires on R.
// The middle button warms the laser up (its emitters slide out), fires its two beams for up to
// 2 s with sparks on what they hit and rings at the muzzles, then it cools; R also streams the
// chain gun's linked pellets, and F fires the shockwave gun.
// Destroyed drones come back after 3 s. The run's extended weaponry is on, as in arcade play;
// J switches it off and on (off, the actions of groups 2 to 4 show the locked-weapon text), and
// G lets the guns, the turret, the launcher and the beam weapons fire by themselves.

#include "Game/States/Sandbox/WeaponShowGrants.h"

#include <OgreVector.h>

#include <array>
#include <cstdint>

class FlightScene;
class ModuleWeaponryWeaponsHuman;
class TargetLock;
class UnitHuman;
class Weapon;

class WeaponsScene
{
public:
    static constexpr int droneCount = 5;
    static constexpr float launcherReloadSeconds = 3.0f;
    static constexpr float droneReturnSeconds = 3.0f;

    explicit WeaponsScene(FlightScene* flight);
    ~WeaponsScene();
    WeaponsScene(const WeaponsScene&) = delete;
    WeaponsScene& operator=(const WeaponsScene&) = delete;

    // Once per logic step, after the flight: the launcher's reload, the drones' return and the
    // guns firing by themselves.
    void fixedUpdate();
    // Once per pass: the keys on render steps.
    void update();

    void toggleExtension();
    void toggleSelfFire();
    bool isSelfFiring() const { return selfFire; }
    ModuleWeaponryWeaponsHuman* getWeaponry() const;
    // The weapon of the group's first place; null when the group is empty.
    Weapon* weaponOf(int group) const;
    // The nearest drones locked at once, as a lock release hands them to the launcher.
    void lockNearestDrones(TargetLock& lock) const;

private:
    void reloadLauncher();
    void returnDrones();
    void fireByThemselves();
    void readKeys();
    // The beam weapons (laser, chain and shockwave guns) fire from the idle entry too while on.
    void setBeamsIdleFire(bool on);

    // The ship that flies now (the pilot show may switch it).
    UnitHuman* currentShip() const;

    FlightScene* flight;
    ExtendedWeaponryGrant extension; // on while the show runs
    bool selfFire = false;
    uint32_t launcherEmptySince = 0;
    uint32_t missingDronesSince = 0;
    uint32_t lastVolley = 0;
    std::array<bool, 2> keysDown = {};
};
