#include "Game/States/Sandbox/ArsenalTargets.h"

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/ComputerPlayer.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/LogManager.h"

#include <string>

bool ArsenalTargets::inPlay(const std::vector<ElementPool>& pools, const Element* element)
{
    if (!element)
        return false;
    for (const ElementPool& pool : pools)
        for (const auto& entry : pool.getActive())
            if (entry.object == element)
                return true;
    return false;
}

ArsenalTargets::ArsenalTargets(FlightScene* flight) : flight(flight) {}

int ArsenalTargets::layOut()
{
    UnitHuman* ship = flight ? flight->getShip() : nullptr;
    if (!ship)
    {
        logLine("Arsenal targets: there is no flight ship to lay them out for", 2);
        return 0;
    }
    ship->getPosition(origin);
    ship->getOrientation(turn);
    // Which targets still stand is settled before anything is built: a unit deleted since the
    // last lay-out leaves a dangling pointer, and a unit built now may take its memory and would
    // then look like the one kept. A kept unit must also still be of its slot's type, since a unit
    // built elsewhere in the meantime (a launched wasp) may sit where a fallen one was.
    const auto keep = [this](UnitAI*& slot, int type) {
        if (!standing(slot) || slot->getUnitType() != type)
            slot = nullptr;
    };
    keep(carrier, carrierType);
    for (UnitAI*& drone : beamDrones)
        keep(drone, beamDroneType);
    keep(stunDrone, stunDroneType);
    int placed = 0;
    // The carrier turns its stern to the ship: its bays turn on the ship and launch backwards.
    // Once it holds its place 300 units ahead, the wasps come down the ship's axis, a lane the
    // other targets keep clear of.
    placed += place(carrier, carrierType, Ogre::Vector3(-40.0f, 20.0f, carrierDistance), true) ? 1 : 0;
    for (int index = 0; index < beamDroneCount; ++index)
        placed += place(beamDrones[static_cast<size_t>(index)], beamDroneType,
                        Ogre::Vector3(index == 0 ? -120.0f : 120.0f, 10.0f, beamDroneDistance))
                      ? 1
                      : 0;
    placed += place(stunDrone, stunDroneType, Ogre::Vector3(25.0f, -8.0f, stunDroneDistance)) ? 1 : 0;
    placed += placeAsteroid() ? 1 : 0;
    logLine("Arsenal targets: " + std::to_string(placed) +
                " placed (a carrier launching wasps, two beam drones, a drone to stun, an asteroid to hook)",
            3);
    return placed;
}

bool ArsenalTargets::standing(const UnitAI* unit) const
{
    const UnitManager* units = flight ? flight->getUnits() : nullptr;
    return units && inPlay(units->getPools(), unit) && unit->isAlive() && !unit->isFinished();
}

bool ArsenalTargets::place(UnitAI*& slot, int type, const Ogre::Vector3& local, bool sternToShip)
{
    if (slot)
        return false;
    UnitManager* units = flight->getUnits();
    ComputerPlayer* adversary = flight->getAdversary();
    if (!units || !adversary)
        return false;
    // Facing the ship from ahead of it, or turning the stern to it.
    const Ogre::Vector3 point = origin + turn * local;
    const Ogre::Quaternion facing = sternToShip
                                        ? Ogre::Vector3::UNIT_Z.getRotationTo((point - origin).normalisedCopy())
                                        : turn * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    slot = units->createUnit(type, adversary, point, facing, 1.0f, false);
    if (!slot)
        logLine("Arsenal targets: no unit of type " + std::to_string(type) + " could be built", 2);
    return slot != nullptr;
}

bool ArsenalTargets::placeAsteroid()
{
    AsteroidManager* asteroids = Singleton<AsteroidManager>::instance;
    if (!asteroids)
        return false;
    const Ogre::Vector3 point = origin + turn * Ogre::Vector3(-30.0f, 6.0f, asteroidDistance);
    // The field recycles what falls behind the ship; one still near the point is kept.
    if (!inPlay(asteroids->getPools(), asteroid))
        asteroid = nullptr;
    if (asteroid && asteroid->isAlive() && !asteroid->isFinished() &&
        asteroid->getMainHull() && asteroid->getMainHull()->getWorldPosition().squaredDistance(point) < 400.0f * 400.0f)
        return false;
    asteroid = asteroids->loadAsteroid(0, 0, point);
    return asteroid != nullptr;
}
