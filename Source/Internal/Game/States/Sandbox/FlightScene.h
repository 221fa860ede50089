#pragma once
// The test levels' flight: the player's own ship, built by the unit factory from
// "..//XML//Units//Ship.xml", flies on the default input profile (thrust, yaw, pitch, roll and
// boost with its cue; its trails recolour as the boost charge refills). The goals of
// "..//XML//Sandbox//FlightGoals.xml" ask for three and for five drones: the level places five,
// tinted in the adversary's colour, in a ring ahead of the ship, with three souls just ahead of the
// ship and the trial boss beyond. While the camera follows the ship, the units feed its look points.
// Keys: T puts the camera on the flight ship and back on the loop ship; H damages the ship (its
// healer rings sweep while it repairs); K destroys the nearest drone; N places a drone again,
// reusing a recycled one without reading its file; B strikes the trial boss across half life so
// that it ticks its texts. The managers it needs and no one else made are created here.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreVector.h>

#include <array>

class CameraRig;
class ComputerPlayer;
class Element;
class HumanPlayer;
class ModelObject;
class PlayerManager;
class UnitAI;
class UnitHuman;
class UnitManager;
class WorldDrivers;

class FlightScene
{
public:
    static constexpr const char* goalsPath = "..//XML//Sandbox//FlightGoals.xml";
    static constexpr const char* shipFile = "Ship.xml";
    static constexpr int droneType = 17;
    static constexpr int soulType = 9;
    static constexpr int soulCount = 3;

    // rig: the state's camera rig (may be null); loopShip: what the rig followed before (its
    // main hull, may be null); drivers: the field's drivers, whose origin shifts the flight
    // follows (may be null).
    FlightScene(CameraRig* rig, ModelObject* loopShip, WorldDrivers* drivers);
    ~FlightScene();
    FlightScene(const FlightScene&) = delete;
    FlightScene& operator=(const FlightScene&) = delete;

    // Once per logic step: the players and the units.
    void fixedUpdate();
    // Once per pass: the units' frame work and, on render steps, the keys.
    void update();

    // What the keys do, callable without them.
    void toggleCamera();
    void damageShip();
    // The destroyed drone; null when none is in play.
    UnitAI* destroyNearestDrone();
    // The placed drone; reused tells whether it came from the free list.
    UnitAI* placeDrone(bool* reused = nullptr);
    void strikeBoss();

    UnitHuman* getShip() const { return ship; }
    // Another ship of the player's flies from now on (the pilot show's switch); the camera
    // follows it when it followed the ship before.
    void setShip(UnitHuman* value);
    UnitAI* getBoss() const { return boss; }
    UnitManager* getUnits() const { return units; }
    HumanPlayer* getPlayer() const { return player; }
    ComputerPlayer* getAdversary() const { return adversary; }
    bool isCameraOnShip() const { return cameraOnShip; }

private:
    void placeLevelUnits();
    Ogre::Vector3 ringPoint(int index) const;
    void readKeys();

    CameraRig* rig;
    ModelObject* loopShip;
    OwnedSingletons owned;
    UnitManager* units = nullptr;
    PlayerManager* players = nullptr;
    HumanPlayer* player = nullptr;      // owned by the player manager
    ComputerPlayer* adversary = nullptr; // owned by the player manager
    UnitHuman* ship = nullptr;          // owned by the unit manager
    UnitAI* boss = nullptr;             // owned by the unit manager
    Ogre::Vector3 place;
    int placed = 0;
    bool cameraOnShip = false;
    std::array<bool, 5> keysDown = {};
};
