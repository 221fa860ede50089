#pragma once
// What the arsenal's weapons are tried on, laid out ahead of the flight ship: a carrier
// 400 units out, its stern to the ship, whose bays launch wasps that ram the ship, two beam drones that close in and
// burn it, a drone that holds its place to be stunned, and an asteroid just ahead to hook and
// reel in. Laying out again places whatever is missing or destroyed once more; the units belong
// to the unit manager, the asteroid to the asteroid field.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <vector>

class Asteroid;
class Element;
class ElementPool;
class FlightScene;
class UnitAI;

class ArsenalTargets
{
public:
    static constexpr int carrierType = 13;
    // What the carrier launches (its data names the type).
    static constexpr int waspType = 20;
    static constexpr int beamDroneType = 14;
    static constexpr int stunDroneType = 17;
    static constexpr int beamDroneCount = 2;
    // Where the targets stand in the ship's frame (x right, y up, z ahead).
    static constexpr float carrierDistance = 400.0f;
    static constexpr float beamDroneDistance = 260.0f;
    static constexpr float stunDroneDistance = 140.0f;
    static constexpr float asteroidDistance = 120.0f;

    explicit ArsenalTargets(FlightScene* flight);
    ArsenalTargets(const ArsenalTargets&) = delete;
    ArsenalTargets& operator=(const ArsenalTargets&) = delete;

    // Places what is not in play (any more) ahead of the ship; answers how many were placed.
    int layOut();

    // The targets as laid out last; a unit may have fallen (or been deleted by a clear of the
    // unit manager) since: ask standing() before touching one.
    UnitAI* getCarrier() const { return carrier; }
    const std::array<UnitAI*, beamDroneCount>& getBeamDrones() const { return beamDrones; }
    UnitAI* getStunDrone() const { return stunDrone; }
    Asteroid* getAsteroid() const { return asteroid; }
    // A unit still in the unit manager's play and alive; false for null or for a pointer the
    // unit manager no longer holds, without touching it.
    bool standing(const UnitAI* unit) const;
    // Whether the element is among the pools' elements in play. A kept pointer is looked up here
    // before it is touched: a clear of the pools deletes their elements, and the pointer would
    // then dangle.
    static bool inPlay(const std::vector<ElementPool>& pools, const Element* element);

private:
    // The unit kept in slot (null when it no longer stands), or a new one of the type at the
    // point in the ship's frame, facing the ship (or turning its stern to it).
    bool place(UnitAI*& slot, int type, const Ogre::Vector3& local, bool sternToShip = false);
    bool placeAsteroid();

    FlightScene* flight;
    Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    Ogre::Quaternion turn = Ogre::Quaternion::IDENTITY;
    UnitAI* carrier = nullptr;                       // the unit manager's
    std::array<UnitAI*, beamDroneCount> beamDrones{}; // the unit manager's
    UnitAI* stunDrone = nullptr;                     // the unit manager's
    Asteroid* asteroid = nullptr;                    // the asteroid field's
};
