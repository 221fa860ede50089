#pragma once
// The test levels' toolkit weapons, for trying them on their own: F5 hangs the grappling hook, the
// stun beam and the soul launcher of "..//XML//Sandbox//ToolkitWeapons.xml" on the flight ship
// in place of its weapons of groups 1, 3 and 4 (and gives the player ten souls when fewer are
// left); F5 again gives the ship its own weapons back. F4 lays out the targets ahead of the ship:
// a carrier whose wasps ram the ship, beam drones that burn it, a drone to stun and an asteroid
// to hook. The right button throws the hook (held: it reels in), R holds the stun beam and F
// sends souls on launch runs.

#include "Game/States/Sandbox/WeaponShowGrants.h"
#include "Game/States/Sandbox/WeaponShowManagers.h"

#include <array>
#include <memory>
#include <vector>

class ArsenalTargets;
class FlightScene;
class RopeManager;
class UnitHuman;
class Weapon;

class ToolkitScene
{
public:
    static constexpr const char* weaponsPath = "..//XML//Sandbox//ToolkitWeapons.xml";
    static constexpr int replacedGroups[3] = {1, 3, 4};
    static constexpr int soulGift = 10;

    explicit ToolkitScene(FlightScene* flight);
    ~ToolkitScene();
    ToolkitScene(const ToolkitScene&) = delete;
    ToolkitScene& operator=(const ToolkitScene&) = delete;

    // Once per logic step: the rope manager's tasks.
    void fixedUpdate();
    // Once per pass: the ropes' chains and, on render steps, the keys.
    void update();

    // What the keys do, callable without them. Answers whether the toolkitWeapons are on now.
    bool toggleToolkit();
    int layOutTargets();
    bool isToolkitOn() const { return toolkitOn; }
    // The toolkit weapons hung on the current ship (empty before the first F5).
    const std::vector<Weapon*>& getToolkitWeapons() const { return toolkitWeapons; }
    ArsenalTargets* getTargets() const { return targets.get(); }
    RopeManager* getRopes() const { return managers.getRopes(); }

private:
    // Builds the toolkit weapons on the ship (once per ship) and files them in its weaponry.
    bool arm(UnitHuman* ship);
    void readKeys();

    FlightScene* flight;
    // The hook's ropes need a rope manager, its throw a projectile manager.
    WeaponShowManagers managers;
    std::unique_ptr<ArsenalTargets> targets;
    UnitHuman* armedShip = nullptr; // the unit manager's
    std::vector<Weapon*> toolkitWeapons;  // the armed ship's weaponry's
    bool toolkitOn = false;
    // On while the toolkit is on: its stun beam and launcher are groups 3 and 4.
    ExtendedWeaponryGrant extension;
    std::array<bool, 2> keysDown = {};
};
