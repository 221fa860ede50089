/*
 * Runs a weapon show on the flight's current ship: it grants the extended weaponry, refills the
 * launcher, brings drones back and can pull the triggers itself. The logic step carries the timers
 * and the self-fire, while the keys are read in the pass and only switch modes. Ship, weaponry and
 * weapons are looked up afresh at each use, so a change of ship leaves no stale pointer here. In
 * the launcher's and the drones' time stamps, 0 means that no wait is running.
 */
#include "Game/States/Sandbox/WeaponsScene.h"

#include "Game/Rules/ScoreManager.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/Weapon.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// OIS key codes of J and G.
constexpr int keyCodes[2] = {0x24, 0x22};
// Index of the launcher's group, which reloadLauncher refills and the self-fired volleys come
// from.
constexpr int lockGroup = 1;
constexpr float selfFireVolleySeconds = 4.0f;

float secondsSince(uint32_t stamp)
{
    return static_cast<float>(GameClock::currentGameMs() - stamp) * 0.001f;
}
}

WeaponsScene::WeaponsScene(FlightScene* flight) : flight(flight)
{
    extension.grant();
    logLine("Weapons sandbox: left button guns, right button lock and launch, R the turret; J switches the extended "
            "weaponry, G lets the weapons fire by themselves",
            3);
}

// The extension member's destructor gives the earlier weaponry value back.
WeaponsScene::~WeaponsScene() = default;

UnitHuman* WeaponsScene::currentShip() const
{
    return flight ? flight->getShip() : nullptr;
}

ModuleWeaponryWeaponsHuman* WeaponsScene::getWeaponry() const
{
    UnitHuman* ship = currentShip();
    ModuleWeaponry* weaponry = ship ? ship->getWeaponry() : nullptr;
    return weaponry ? weaponry->asHuman() : nullptr;
}

// The group must be a valid index into the weaponry's groups. The emptiness test guards the
// request for place 0.
Weapon* WeaponsScene::weaponOf(int group) const
{
    ModuleWeaponryWeaponsHuman* weaponry = getWeaponry();
    if (!weaponry || weaponry->getGroups()[static_cast<size_t>(group)].empty())
        return nullptr;
    return weaponry->getWeapon(group, 0);
}

void WeaponsScene::fixedUpdate()
{
    // A missing or destroyed ship halts reload, drone return and self-fire alike. Stamps already
    // set keep ageing meanwhile, so a wait can be over at the first step with a ship again.
    UnitHuman* ship = currentShip();
    if (!ship || ship->isDestroyed())
        return;
    reloadLauncher();
    returnDrones();
    if (selfFire)
        fireByThemselves();
}

void WeaponsScene::lockNearestDrones(TargetLock& lock) const
{
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    // Emptied ahead of the early returns, so without units or a ship the lock holds no old
    // targets.
    lock.locked.clear();
    if (!units)
        return;
    // The nearest living drones, up to one per missile of a volley.
    UnitHuman* ship = currentShip();
    if (!ship)
        return;
    Ogre::Vector3 from;
    ship->getPosition(from);
    std::vector<std::pair<float, Component*>> found;
    for (const auto& entry : units->getPools()[1].getActive())
    {
        Unit* unit = entry.object->asUnit();
        // The main hull is what gets locked, so a unit without one is passed over like a dead one.
        if (!unit || unit->getLife() == 0.0f || unit->isDestroyed() || !unit->getMainHull())
            continue;
        Ogre::Vector3 position;
        unit->getPosition(position);
        // Squared distances sort in the same order as true ones and spare the square root.
        found.emplace_back(position.squaredDistance(from), unit->getMainHull());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of seven drones found the four nearest are locked; of two, just those two.
    for (size_t index = 0; index < found.size() && index < 4; ++index)
        lock.locked.push_back(found[index].second);
}

// The first step that finds the launcher empty only stamps the time, and finding it loaded cancels
// the wait. Emptied at 10 s of game time, it is reset on the first step at or after 13 s.
void WeaponsScene::reloadLauncher()
{
    Weapon* launcher = weaponOf(lockGroup);
    if (!launcher)
        return;
    if (!launcher->isOutOfAmmo())
    {
        launcherEmptySince = 0;
        return;
    }
    if (launcherEmptySince == 0)
        launcherEmptySince = GameClock::currentGameMs();
    else if (secondsSince(launcherEmptySince) >= launcherReloadSeconds)
    {
        launcher->reset();
        launcherEmptySince = 0;
        logLine("Weapons sandbox: the launcher is loaded again", 3);
    }
}

// Places one drone each time a shortage has lasted droneReturnSeconds. The stamp is cleared after
// each one, so with two missing the second waits about 3 s more, counted from the following step.
void WeaponsScene::returnDrones()
{
    UnitManager* units = flight ? flight->getUnits() : nullptr;
    if (!units)
        return;
    int living = 0;
    for (const auto& entry : units->getPools()[1].getActive())
        if (entry.typeId == FlightScene::droneType && entry.object->getLife() != 0.0f && !entry.object->isDestroyed())
            ++living;
    if (living >= droneCount)
    {
        missingDronesSince = 0;
        return;
    }
    if (missingDronesSince == 0)
        missingDronesSince = GameClock::currentGameMs();
    else if (secondsSince(missingDronesSince) >= droneReturnSeconds)
    {
        flight->placeDrone();
        missingDronesSince = 0;
    }
}

// Groups 0 and 3 get their trigger on every step, the launcher a volley every 4 s at most. The
// beam weapons are not pulled here: they fire through the bit that setBeamsIdleFire sets.
void WeaponsScene::fireByThemselves()
{
    for (int group : {0, 3})
        if (Weapon* weapon = weaponOf(group))
            weapon->triggerSecondary();
    Weapon* launcher = weaponOf(lockGroup);
    UnitHuman* ship = currentShip();
    TargetLock* lock = ship ? ship->getTargetLock() : nullptr;
    if (!launcher || !lock || secondsSince(lastVolley) < selfFireVolleySeconds)
        return;
    // A volley as a lock release gives it: the nearest drones locked, then the held entry.
    lockNearestDrones(*lock);
    launcher->triggerHeld();
    launcher->triggerIdle();
    // Moves on only after a volley, so while launcher or lock is missing the interval stays
    // elapsed and the first step with both fires.
    lastVolley = GameClock::currentGameMs();
}

// Writes the score manager directly and not through the grant, so the value kept at construction
// is still the one given back at the end.
void WeaponsScene::toggleExtension()
{
    ScoreManager* score = Singleton<ScoreManager>::instance;
    if (!score)
        return;
    score->extendedWeaponry = score->extendedWeaponry != 0 ? 0 : 2;
    logLine(std::string("Weapons sandbox: extended weaponry ") + (score->extendedWeaponry ? "on" : "off"), 3);
}

void WeaponsScene::toggleSelfFire()
{
    selfFire = !selfFire;
    setBeamsIdleFire(selfFire);
    // The first volley at once.
    lastVolley = GameClock::currentGameMs() - static_cast<uint32_t>(selfFireVolleySeconds * 1000.0f);
    logLine(std::string("Weapons sandbox: the weapons fire ") + (selfFire ? "by themselves" : "on the buttons"), 3);
}

void WeaponsScene::setBeamsIdleFire(bool on)
{
    // The weaponry releases every weapon whose button is up through the idle entry each step: with
    // the idle bit a beam weapon stays pulled instead, so the laser runs its whole cycle, the chain
    // gun streams and the shockwave gun fires whenever it has reloaded.
    ModuleWeaponryWeaponsHuman* weaponry = getWeaponry();
    if (!weaponry)
        return;
    // Setting and masking out the single bit leaves the other behaviour bits alone: 0x5 becomes
    // 0xD and then 0x5 again.
    for (int group = 2; group < 5; ++group)
        for (Weapon* weapon : weaponry->getGroups()[static_cast<size_t>(group)])
            if (weapon->getType() == 2 || weapon->getType() == 4 || weapon->getType() == 6)
                weapon->setBehaviour(on ? (weapon->getBehaviour() | 0x8) : (weapon->getBehaviour() & ~0x8));
}

void WeaponsScene::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
}

void WeaponsScene::readKeys()
{
    // The index follows the order of keyCodes, so reordering the codes swaps the two actions.
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        if (index == 0)
            toggleExtension();
        else
            toggleSelfFire();
    });
}
