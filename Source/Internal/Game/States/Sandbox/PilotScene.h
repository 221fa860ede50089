#pragma once
// The test levels' pilot show: the flight ship as the player flies it, with its HUD pieces, its
// target lock, its armour, crashes, gas bottles and a second ship to switch to. While the camera
// follows the flight ship (T) the player's rig is the ship's: V and 1, 2, 3 change the view (a
// white flash and a click), I inverts the aim, the compass pointer guides to the current goal (or
// an open gate) and pulses at the start, the right button's lock closes the rhombus and sets its
// marks on up to four drones (a flight of four waits straight ahead, flagged as lock targets, and
// comes back 3 s after its last drone fell),
// the foe pointer points at the nearest armed drone and the laser drives the gauges.
// Keys: Y switches between the ship and the interceptor (a two-target launcher; state handed
// over), O hangs two fresh gas bottles on the ship (the boost drains them, they fly off empty),
// C lets the nearest drone hit the ship (an armour piece absorbs it: shock waves, camera kick),
// Z hurls the ship at the nearest drone (a crash costs 100, or the ship above 600 units a second),
// 4 refills three armour pieces and 5 makes the pointer pulse.

#include "Game/States/Sandbox/ShipSwitch.h"

#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CameraRig;
class FlightScene;
class Item;
class UnitAI;
class UnitHuman;

class PilotScene
{
public:
    static constexpr int lockFlightSize = 4;
    // Nearer than the trial boss, whose cores would fill the lock's nearest places.
    static constexpr float lockFlightDistance = 200.0f;
    static constexpr unsigned armourPieces = 3;
    static constexpr float flightReturnSeconds = 3.0f;
    static constexpr const char* shipFiles[2] = {"Ship.xml", "Interceptor.xml"};

    // rig: the state's camera rig (may be null); shipChanged tells the other shows which ship
    // flies after a switch (may be empty).
    PilotScene(FlightScene* flight, CameraRig* rig, std::function<void(UnitHuman*)> shipChanged = {});
    ~PilotScene();
    PilotScene(const PilotScene&) = delete;
    PilotScene& operator=(const PilotScene&) = delete;

    // Once per logic step: the flight's drones stay lock targets and come back once all fell.
    void fixedUpdate();
    // Once per pass: the rig follows the camera's choice; on render steps, the keys.
    void update();

    // What the keys do, callable without them.
    UnitHuman* switchShip();
    std::vector<Item*> hangGasBottles();
    void hitShip();
    void ramNearestDrone();
    void refillArmour();
    void startPointerPulse();

    UnitHuman* getShip() const;
    const std::vector<UnitAI*>& getLockFlight() const { return lockFlight; }
    int getShipFileIndex() const { return shipFileIndex; }

private:
    void placeLockFlight();
    void markLockTargets();
    bool isLockFlightDown() const;
    UnitAI* nearestDrone() const;
    void readKeys();

    FlightScene* flight;
    CameraRig* rig;
    ShipSwitch shipSwitch;
    std::vector<UnitAI*> lockFlight; // owned by the unit manager
    // The ship of each file as flown last (the unit manager's; the switch looks a parked one up
    // before it touches it).
    std::array<UnitHuman*, 2> ships = {};
    int shipFileIndex = 0;
    uint32_t flightDownSince = 0;
    std::array<bool, 6> keysDown = {};
};
