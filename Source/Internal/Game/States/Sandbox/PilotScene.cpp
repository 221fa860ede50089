/*
 * Runs a demonstration around the player's ship: swapping it for a second ship, damage and armour,
 * gas bottles, ramming, and a flight of drones to lock on to. The constructor parks the second
 * ship, fills the armour and places the drones. After that fixedUpdate keeps the drones flagged
 * and replaces them once all are down, while update follows the camera and turns key presses into
 * the public actions. The actions ask the flight scene for the current ship each time, so they
 * keep working after a switch.
 */
#include "Game/States/Sandbox/PilotScene.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"

#include <utility>

namespace
{
// OIS key codes of Y, O, C, Z, 4 and 5.
constexpr int keyCodes[6] = {0x15, 0x18, 0x2E, 0x2C, 0x05, 0x06};
constexpr float hitDamage = 30.0f;
// Below the 600 units a second that the header gives as the limit above which a crash costs the
// ship.
constexpr float ramSpeed = 450.0f;
// Where the interceptor waits before its first flight: below the flight, out of the way.
const Ogre::Vector3 parkingOffset(0.0f, -60.0f, 0.0f);
constexpr uint32_t lockTargetFlags = 4;

Ogre::Vector3 positionOf(const Element& element)
{
    Ogre::Vector3 position;
    element.getPosition(position);
    return position;
}
}

PilotScene::PilotScene(FlightScene* flight, CameraRig* rig, std::function<void(UnitHuman*)> shipChanged)
    : flight(flight), rig(rig), shipSwitch(flight, "Pilot show", std::move(shipChanged))
{
    // The flight may be null, so both pointers are checked before anything is built. Past this
    // check the flight is known to be set, which placeLockFlight relies on.
    UnitHuman* ship = getShip();
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    if (!ship || !units)
    {
        logLine("Pilot show: there is no flight ship to fly", 2);
        return;
    }
    // The interceptor is built now and parked, so that a switch reuses it without reading its file.
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    ships[0] = ship;
    // The parking offset is added in world axes, so the second ship waits 60 units down the
    // world's Y axis however the first one is turned.
    ships[1] = units->createPlayerShip(flight->getPlayer(), positionOf(*ship) + parkingOffset, orientation,
                                       Ogre::Vector3::ZERO, shipFiles[1]);
    // If the build failed the slot stays null, and switchShip later passes that null on together
    // with the file name.
    if (ships[1])
        shipSwitch.park(ships[1]);
    refillArmour();
    startPointerPulse();
    placeLockFlight();
    logLine("Pilot show: Y switches ships, O hangs gas bottles, C lets a drone hit, Z rams a drone, 4 refills the "
            "armour, 5 makes the pointer pulse",
            3);
}

PilotScene::~PilotScene() = default;

UnitHuman* PilotScene::getShip() const
{
    return flight ? flight->getShip() : nullptr;
}

void PilotScene::placeLockFlight()
{
    UnitHuman* ship = getShip();
    UnitManager* units = flight->getUnits();
    const SessionManager* session = Singleton<SessionManager>::instance;
    // The drones belong to the adversary, so without a session or an adversary no flight is placed
    // and the old list is left as it is.
    Player* adversary = session ? session->adversaryPlayer : nullptr;
    if (!ship || !adversary)
        return;
    Ogre::Quaternion orientation;
    ship->getOrientation(orientation);
    // The offsets are turned with the ship. For an unrotated ship at the origin the centre is (0,
    // 0, 200), the first drone stands at (-24, 14, 200) and the third, 30 units deeper, at (-24,
    // -14, 230).
    const Ogre::Vector3 centre = positionOf(*ship) + orientation * Ogre::Vector3(0.0f, 0.0f, lockFlightDistance);
    const Ogre::Vector3 offsets[lockFlightSize] = {{-24.0f, 14.0f, 0.0f}, {24.0f, 14.0f, 0.0f},
                                                   {-24.0f, -14.0f, 30.0f}, {24.0f, -14.0f, 30.0f}};
    lockFlight.clear();
    for (const Ogre::Vector3& offset : offsets)
    {
        const Ogre::Vector3 place = centre + orientation * offset;
        // A drone that could not be created is left out, so the list can be shorter than
        // lockFlightSize and the log gives the real number.
        if (UnitAI* drone = units->createUnit(FlightScene::droneType, adversary, place, orientation, 1.0f, false))
        {
            drone->materialise(place, orientation);
            lockFlight.push_back(drone);
        }
    }
    // Flags the new drones at once instead of leaving them unlockable until the next logic step.
    markLockTargets();
    logLine("Pilot show: a flight of " + std::to_string(lockFlight.size()) + " drones waits ahead as lock targets", 3);
}

void PilotScene::markLockTargets()
{
    // Drones have no exposed cores: the show flags the hulls of its flight as lock targets (the
    // hull only, as their weapons would take slots of their own; the drones of the ring stay
    // unlockable so that they do not fill the lock's nearest places).
    for (UnitAI* drone : lockFlight)
        if (Component* hull = drone->getMainHull())
            if (hull->getQueryFlags() != lockTargetFlags)
                hull->setQueryFlags(lockTargetFlags);
}

bool PilotScene::isLockFlightDown() const
{
    // One drone with life left that is not destroyed keeps the flight up. An empty list counts as
    // down, so fixedUpdate tries again to place a flight after the usual delay.
    for (UnitAI* drone : lockFlight)
        if (drone->getLife() != 0.0f && !drone->isDestroyed())
            return false;
    return true;
}

void PilotScene::fixedUpdate()
{
    markLockTargets();
    // The flight comes back a few seconds after its last drone fell.
    if (!isLockFlightDown())
    {
        // Zero means that no wait is running. It is cleared while a drone still stands, so the
        // delay counts from the moment the last one is found down.
        flightDownSince = 0;
        return;
    }
    // If the flight is first found down at 10000 ms, the new one is placed at the first step at or
    // after 13000 ms.
    const uint32_t now = GameClock::currentGameMs();
    if (flightDownSince == 0)
        flightDownSince = now;
    else if (static_cast<float>(now - flightDownSince) * 0.001f >= flightReturnSeconds)
    {
        // Cleared before placing, so an attempt that places nothing is followed by another full
        // wait and not by a try on every step.
        flightDownSince = 0;
        placeLockFlight();
    }
}

void PilotScene::update()
{
    // Runs on every pass, while the keys are read on render steps only.
    shipSwitch.followCamera(rig);
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

UnitHuman* PilotScene::switchShip()
{
    UnitHuman* old = getShip();
    // Flips between the two indices: 1 - 0 is 1 and 1 - 1 is 0.
    const int nextIndex = 1 - shipFileIndex;
    // The parked ship of the other file comes back; another show may have parked more ships of
    // the player, which the unit manager would hand out for any file.
    UnitHuman* next = shipSwitch.switchTo(ships[static_cast<size_t>(nextIndex)], shipFiles[nextIndex]);
    // Getting the same ship back means that no switch took place, so the file index must stay as
    // it is. It moves only after a real switch and therefore names the file being flown.
    if (next == old)
        return old;
    shipFileIndex = nextIndex;
    ships[static_cast<size_t>(nextIndex)] = next;
    const TargetLock* lock = next->getTargetLock();
    logLine(std::string("Pilot show: the player flies ") + shipFiles[shipFileIndex] + " now (" +
                std::to_string(lock ? lock->getSlotCount() : 0) + " lock slots, " +
                std::to_string(next->armourCount) + " armour pieces handed over)",
            3);
    return next;
}

std::vector<Item*> PilotScene::hangGasBottles()
{
    UnitHuman* ship = getShip();
    // The checks run from left to right, so bottles are attached only to a ship that has none. A
    // ship that already carries some gives an empty list, not its present bottles.
    if (!ship || ship->hasGasBottles() || !GoalManager::attachGasBottles(*ship))
        return {};
    logLine("Pilot show: two gas bottles ride on the ship; the boost spends them", 3);
    return ship->getGasBottles();
}

UnitAI* PilotScene::nearestDrone() const
{
    UnitHuman* ship = getShip();
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    if (!ship || !units || !ship->getOwner())
        return nullptr;
    // Only the single nearest unit is considered. If it does not convert to a UnitAI the result is
    // null, and no farther unit is tried.
    Unit* nearest = units->findNearestUnit(ship->getOwner()->getTeam(), positionOf(*ship), false);
    return nearest ? nearest->asUnitAI() : nullptr;
}

void PilotScene::hitShip()
{
    UnitHuman* ship = getShip();
    UnitAI* drone = nearestDrone();
    if (!ship || !drone)
        return;
    if (ship->isInvulnerable())
    {
        logLine("Pilot show: the drone's hit glances off, the ship is invulnerable for now", 3);
        return;
    }
    // Read before the hit, because the message depends on whether there was armour at that moment.
    // If the last piece is spent, the log still says that armour absorbed the hit, with 0 left.
    const unsigned before = ship->armourCount;
    ship->applyHit(drone, hitDamage, nullptr, nullptr, 0);
    logLine(before > 0 ? "Pilot show: an armour piece absorbs the drone's hit, " + std::to_string(ship->armourCount) +
                             " left"
                       : std::string("Pilot show: the drone's hit finds no armour"),
            3);
}

void PilotScene::ramNearestDrone()
{
    UnitHuman* ship = getShip();
    UnitAI* drone = nearestDrone();
    if (!ship || !drone)
        return;
    const Ogre::Vector3 towards = (positionOf(*drone) - positionOf(*ship)).normalisedCopy();
    // Replaces the ship's velocity instead of adding to it, so the speed is 450 whatever the ship
    // was doing before.
    ship->setLinearVelocity(towards * ramSpeed);
    logLine("Pilot show: the ship is hurled at the nearest drone", 3);
}

void PilotScene::refillArmour()
{
    if (UnitHuman* ship = getShip())
    {
        // The maximum is a value of the ship itself, so it is set again on whichever ship flies
        // now, and before the refill that goes with it.
        ship->armourMaximum = armourPieces;
        ship->refillArmour();
    }
}

void PilotScene::startPointerPulse()
{
    if (UnitHuman* ship = getShip())
        ship->startPointerPulse();
}

void PilotScene::readKeys()
{
    // The index is the key's place in keyCodes, so the cases must keep the order of that table.
    // The default case is index 5, the last key.
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        switch (index)
        {
        case 0: switchShip(); break;
        case 1: hangGasBottles(); break;
        case 2: hitShip(); break;
        case 3: ramNearestDrone(); break;
        case 4: refillArmour(); break;
        default: startPointerPulse(); break;
        }
    });
}
