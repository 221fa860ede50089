#pragma once
// The switch between the player's ships of the test levels' flight, shared by the shows that let
// the player change ships: the wanted ship comes back from the parked ones (or is built from its
// file), takes over the player's state, controls, camera and the flight's place, and the ship that
// flew is parked without a death. While the camera follows the flight ship the player holds the
// state's camera rig, so that the view keys change the view.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <functional>
#include <string>

class CameraRig;
class FlightScene;
class UnitHuman;

class ShipSwitch
{
public:
    // show: the show's name for its log lines; shipChanged tells the other shows which ship flies
    // after a switch (may be empty).
    ShipSwitch(FlightScene* flight, std::string show, std::function<void(UnitHuman*)> shipChanged = {});

    // Puts the player in the wanted ship when it is parked, otherwise in a ship built from the
    // file, in place of the ship that flies. Answers the ship that flies now: the old one when no
    // other ship could be had (with a log line).
    UnitHuman* switchTo(UnitHuman* wanted, const char* file);
    // Takes a ship out of play without a death: weapons reset, HUD reset and hidden, body out of
    // the world, back on its pool's free list.
    void park(UnitHuman* ship);
    // The player holds the rig (may be null) while the camera follows the flight ship; otherwise
    // the ship takes no view actions and shows no HUD.
    void followCamera(CameraRig* rig);

private:
    // The wanted ship back from the parked ones, at the pose; without one, a ship built from the
    // file.
    UnitHuman* bringShip(UnitHuman* wanted, const char* file, const Ogre::Vector3& position,
                         const Ogre::Quaternion& orientation);

    FlightScene* flight;
    std::string show;
    std::function<void(UnitHuman*)> shipChanged;
};
