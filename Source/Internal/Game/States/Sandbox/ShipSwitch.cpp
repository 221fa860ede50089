/*
 * Swaps the ship a player flies for another one without killing either, and keeps the player's
 * camera rig and the ship's input in step with the flight's camera. A switch reads the old ship's
 * pose, gets a replacement at that pose from the player's element pool or from a file, moves the
 * player's state and controls across, and only then parks the old ship. Parked ships wait on the
 * free list of the pool whose index is their owner's, which is where a later switch looks for
 * them.
 */
#include "Game/States/Sandbox/ShipSwitch.h"

#include "Game/States/Sandbox/FlightScene.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Elements/ElementPool.h"
#include "GameEngine/Managers/LogManager.h"

#include <utility>
#include <vector>

ShipSwitch::ShipSwitch(FlightScene* flight, std::string show, std::function<void(UnitHuman*)> shipChanged)
    : flight(flight), show(std::move(show)), shipChanged(std::move(shipChanged))
{
}

void ShipSwitch::park(UnitHuman* ship)
{
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    if (!ship || !units)
        return;
    // A load or a blade in hand goes with the weapons' reset, not into the parking place.
    ship->resetWeaponry();
    ship->releaseGasBottles();
    ship->resetHud();
    ship->setAlpha(0.0f);
    ship->playOwnSound();
    ship->disableSimulation();
    // A ship without an owner gets -1 and goes to no pool; it is still hidden and out of the
    // simulation.
    const int index = ship->getOwner() ? ship->getOwner()->getIndex() : -1;
    if (index >= 0 && static_cast<size_t>(index) < units->getPools().size())
        units->getPools()[static_cast<size_t>(index)].release(ship, -1);
}

// Uses the flight, its units and its player unchecked, so the caller must have tested them, as
// switchTo does. Null means no ship could be had.
UnitHuman* ShipSwitch::bringShip(UnitHuman* wanted, const char* file, const Ogre::Vector3& position,
                                 const Ogre::Quaternion& orientation)
{
    UnitManager* units = flight->getUnits();
    HumanPlayer* player = flight->getPlayer();
    const int index = player->getIndex();
    // With two pools, index 1 passes and index 2 ends here.
    if (index < 0 || static_cast<size_t>(index) >= units->getPools().size())
        return nullptr;
    ElementPool& pool = units->getPools()[static_cast<size_t>(index)];
    // Looked up on the free list before it is touched: a clear of the pools deletes the ships.
    if (wanted && pool.isFree(wanted))
    {
        pool.activate(wanted);
        wanted->reset(player, &position, &orientation);
        return wanted;
    }
    // The unit manager hands out any parked ship of the player, whatever its file: the parked
    // ships step aside while the ship of this file is built.
    std::vector<Element*> aside;
    // Empties the free list, since acquire takes a ship off it each time; the loop below must put
    // them all back, even when the build gave null.
    while (Element* parked = pool.acquire(-1))
        aside.push_back(parked);
    UnitHuman* built = units->createPlayerShip(player, position, orientation, Ogre::Vector3::ZERO, file);
    for (Element* parked : aside)
        pool.release(parked, -1);
    return built;
}

UnitHuman* ShipSwitch::switchTo(UnitHuman* wanted, const char* file)
{
    UnitHuman* old = flight ? flight->getShip() : nullptr;
    HumanPlayer* player = flight ? flight->getPlayer() : nullptr;
    if (!old || !flight->getUnits() || !player)
        return old;
    Ogre::Vector3 position;
    old->getPosition(position);
    Ogre::Quaternion orientation;
    old->getOrientation(orientation);
    UnitHuman* next = bringShip(wanted, file, position, orientation);
    if (!next || next == old)
    {
        logLine(show + ": no " + file + " to switch to", 2);
        return old;
    }
    old->releaseGasBottles();
    // Must come before park, which resets the old ship's weapons.
    transferPlayerUnitState(old, next);
    next->setAlpha(1.0f);
    player->selectUnit(next);
    next->setController(player->getControllers());
    park(old);
    flight->setShip(next);
    if (player->getCameraRig())
        player->setCameraRig(player->getCameraRig(), true);
    if (shipChanged)
        shipChanged(next);
    return next;
}

void ShipSwitch::followCamera(CameraRig* rig)
{
    UnitHuman* ship = flight ? flight->getShip() : nullptr;
    HumanPlayer* player = flight ? flight->getPlayer() : nullptr;
    if (!ship || !player)
        return;
    // A null rig counts as the camera being off the ship, so input goes off too.
    const bool onShip = flight->isCameraOnShip() && rig;
    CameraRig* wanted = onShip ? rig : nullptr;
    if (player->getCameraRig() != wanted)
        player->setCameraRig(wanted, true);
    if (ship->isInputEnabled() != onShip)
        ship->setInputEnabled(onShip);
}
