#pragma once
// The test levels' arsenal: 0 puts the player in the arsenal ship of
// "..//XML//Units//ShipArsenal.xml" (state handed over as at the pilot show's switch, life full),
// puts the camera on it and lays out its targets ahead: blade drones that hold their place and
// swing at what comes near, a rock on the hook's line of fire, and the targets of the stun beam
// and the launcher (a carrier whose wasps ram the ship, beam drones that burn it, a drone to
// stun, an asteroid). Each weapon group fires from the profile's own weapon action: the left button
// swings the trailing blade (its reach shows as a ring), the right one throws the hook (held: it
// reels in), the middle one charges the white hole while held (its ring grows, the load spins at
// the muzzle) and looses it when let go, R the stun beam and F the soul launcher. While the
// arsenal ship flies, the camera looks ahead of it and large bites out of its life are logged. The
// blade drones come back 3 s after the last one fell. 0 again brings the flight ship back.

#include "Game/States/Sandbox/ShipSwitch.h"
#include "Game/States/Sandbox/WeaponShowGrants.h"
#include "Game/States/Sandbox/WeaponShowManagers.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ArsenalTargets;
class Asteroid;
class CameraRig;
class FlightScene;
class UnitAI;
class UnitHuman;

class ArsenalScene
{
public:
    static constexpr const char* arsenalFile = "ShipArsenal.xml";
    static constexpr const char* returnFile = "Ship.xml";
    static constexpr int bladeDroneType = 31;
    static constexpr int bladeDroneCount = 3;
    static constexpr float droneReturnSeconds = 3.0f;
    // The rock to hook: this far ahead of the hook's muzzle, of this scale.
    static constexpr float asteroidDistance = 40.0f;
    static constexpr float asteroidScale = 2.0f;
    static constexpr size_t hookGroup = 1;
    // Souls the soul launcher has to spend when the arsenal ship comes in.
    static constexpr int32_t soulGift = 10;
    // A loss of life of at least this much in one step is logged (a wasp's ram takes 40).
    static constexpr float biteLogged = 20.0f;

    // rig: the state's camera rig (may be null: the camera is left alone); shipChanged tells the
    // other shows which ship flies after a switch (may be empty).
    ArsenalScene(FlightScene* flight, CameraRig* rig, std::function<void(UnitHuman*)> shipChanged = {});
    ~ArsenalScene();
    ArsenalScene(const ArsenalScene&) = delete;
    ArsenalScene& operator=(const ArsenalScene&) = delete;

    // Once per logic step: the blade drones come back once all fell.
    void fixedUpdate();
    // Once per pass: the key on render steps.
    void update();

    // What the key does, callable without it: into the arsenal ship (and its targets laid out)
    // or back into the flight ship. Answers the ship that flies now.
    UnitHuman* switchShip();
    // The targets ahead of the arsenal ship. More targets for other weapons join here.
    void layOutTargets();

    bool isArsenalFlying() const;
    const std::vector<UnitAI*>& getBladeDrones() const { return bladeDrones; }
    Asteroid* getAsteroid() const { return asteroid; }
    ArsenalTargets* getTargets() const { return targets.get(); }

private:
    void placeBladeDrones(const Ogre::Vector3& centre, const Ogre::Quaternion& orientation);
    void placeAsteroid(const Ogre::Vector3& centre);
    // A drone still in the unit manager's play and alive, looked up before it is touched.
    bool isBladeDroneStanding(const UnitAI* drone) const;
    bool areBladeDronesDown() const;
    void readKeys();
    void watchShipLife(const UnitHuman& ship);

    FlightScene* flight;
    CameraRig* rig;
    ShipSwitch shipSwitch;
    // The hook's ropes need a rope manager, the projectile weapons a projectile manager.
    WeaponShowManagers managers;
    std::unique_ptr<ArsenalTargets> targets;
    UnitHuman* arsenalShip = nullptr; // pooled by the unit manager
    UnitHuman* previousShip = nullptr; // the ship that flew before the arsenal, pooled
    ExtendedWeaponryGrant extension; // on while the arsenal ship flies
    std::vector<UnitAI*> bladeDrones; // owned by the unit manager
    Asteroid* asteroid = nullptr; // owned by the asteroid manager
    bool ownsAsteroids = false;
    uint32_t dronesDownSince = 0;
    float shipLife = -1.0f; // the arsenal ship's life at the last step, -1 before it flies
    std::array<bool, 1> keysDown = {};
};
