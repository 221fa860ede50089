// Gate travel of the gate manager: the destination inside the level, the landing, the clearing of
// what is left behind, the change of area and level, and the return pose.

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/Level.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/EtherField.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <algorithm>
#include <string>

namespace
{
// The push the player's ship gets on arrival, and how long it lasts.
constexpr float arrivalBoost = 10.0f;
constexpr float arrivalBoostSeconds = 0.5f;
// The new level is saved once the arrival has settled.
constexpr float travelSaveDelay = 2.0f;

Ogre::Vector3 zAxis(const Element* element)
{
    Ogre::Quaternion orientation;
    element->getOrientation(orientation);
    return (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy();
}
}

Ogre::Vector3 GateManager::landingPosition(const Gate* gate)
{
    Ogre::Vector3 position;
    gate->getPosition(position);
    return position + zAxis(gate) * std::max(gate->getLargestScale() * 0.2f, 100.0f);
}

Gate* GateManager::findTravelDestination(Gate* gate)
{
    const auto& active = pool.getActive();
    const auto found = std::find_if(active.begin(), active.end(), [gate](const auto& entry) { return entry.object == gate; });
    if (found != active.end() && gate->nextLinkedGate)
    {
        Gate* linked = gate->nextLinkedGate;
        if (pool.isFree(linked))
            pool.activate(linked);
        return linked;
    }
    if (found == active.end())
        return gate;
    // Cyclically from the gate over the whole list: the last plain gate met, which is the nearest
    // one before it in list order.
    Gate* destination = gate;
    const size_t start = static_cast<size_t>(found - active.begin());
    for (size_t step = 0; step < active.size(); ++step)
    {
        Gate* candidate = static_cast<Gate*>(active[(start + step) % active.size()].object);
        if (!candidate->leadsElsewhere())
            destination = candidate;
    }
    return destination;
}

void GateManager::recycleForTravel()
{
    if (UnitManager* units = Singleton<UnitManager>::instance)
    {
        units->recycleUnits();
        units->notifyOwnedUnits();
    }
    if (ProjectileManager* projectiles = Singleton<ProjectileManager>::instance)
        projectiles->recycleAll();
    if (DebrisManager* debris = Singleton<DebrisManager>::instance)
        debris->recycleAll();
    if (AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
        asteroids->recycleAll();
    if (EtherField* ether = Singleton<EtherField>::instance)
        ether->reset();
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->hideListedElements();
}

void GateManager::clearForTravel()
{
    if (BlackHoleManager* holes = Singleton<BlackHoleManager>::instance)
        holes->getPool().recycleAll();
    if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
        affectors->recycleAll();
    if (ShrineManager* shrines = Singleton<ShrineManager>::instance)
        shrines->getPool().recycleAll();
    if (BlockManager* blocks = Singleton<BlockManager>::instance)
        blocks->getPool().recycleAll();
    if (SpawnerManager* spawners = Singleton<SpawnerManager>::instance)
        spawners->getPool().recycleAll();
    // The knockers go with their puzzles.
    if (KnockerManager* knockers = Singleton<KnockerManager>::instance)
        knockers->recycleAll();
    recycleInLevelGates();
    // The gate the last unsealing presented belongs to the level left behind.
    pendingGate = nullptr;
    if (ItemManager* items = Singleton<ItemManager>::instance)
        items->recycleLevelItems();
}

void GateManager::repopulateAsteroids(const Ogre::Vector3& shift)
{
    AsteroidManager* asteroids = Singleton<AsteroidManager>::instance;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // The field of the level the travel ends in: the travel has recycled the old one.
    AsteroidSettings settings = levelAsteroids;
    if (const Level* level = catalogue ? catalogue->getCurrentLevel() : nullptr)
        settings = {static_cast<uint32_t>(std::max(0, level->maxAsteroids)), level->asteroidDistance,
                    level->asteroidFixedA, level->asteroidScaleBase};
    if (asteroids && settings.count > 0)
    {
        asteroids->populate(settings.count, settings.radius, settings.respawnBand, settings.scaleBase);
        asteroids->applyTint(catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White);
    }
    if (CloudLayer* clouds = Singleton<CloudLayer>::instance)
        clouds->shiftPositions(shift);
    if (EtherField* ether = Singleton<EtherField>::instance)
        ether->shiftOrigin(shift);
}

void GateManager::travel(Element* element, Gate* gate)
{
    if (!element || !gate)
        return;
    Ogre::Vector3 start;
    element->getPosition(start);
    const SessionManager* session = Singleton<SessionManager>::instance;
    Unit* unit = element->asUnit();
    const bool isPlayer = element->asUnitHuman() && session && session->playerUnit == unit;
    Ogre::Quaternion gateOrientation;
    gate->getOrientation(gateOrientation);
    const Ogre::Vector3 gateAxis = zAxis(gate);
    Player* owner = element->getOwner();

    if (!gate->leadsElsewhere())
    {
        Gate* destination = findTravelDestination(gate);
        recycleForTravel();
        const Ogre::Vector3 landing = landingPosition(destination);
        Ogre::Quaternion orientation;
        destination->getOrientation(orientation);
        element->reset(owner, &landing, &orientation);
        if (AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance; unit && catalogue)
            catalogue->placeAreaUnits(landing, orientation);
    }
    else
        changeLevel(element, gate->areaIndex, gate->levelIndex);
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->update();
    Ogre::Vector3 arrival;
    element->getPosition(arrival);
    repopulateAsteroids(arrival - start);
    if (isPlayer)
        unit->setMovementValues(arrivalBoost, arrivalBoostSeconds);
    returnPosition = start - gateAxis * 200.0f;
    returnOrientation = gateOrientation;
    travelDone = true;
    logLine(gate->leadsElsewhere() ? "Gate travel: into area " + std::to_string(gate->areaIndex) + ", level " +
                                         std::to_string(std::max(gate->levelIndex, 0))
                                   : std::string("Gate travel: to a gate of the same level"),
            2);
}

void GateManager::changeLevel(Element* element, int areaIndex, int levelIndex)
{
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->recycleAll();
    recycleForTravel();
    clearForTravel();
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const bool leftSecondary = catalogue && catalogue->isCurrentLevelSecondary();
    if (catalogue)
    {
        const int area = areaIndex >= 0 ? areaIndex : catalogue->currentArea;
        const int level = std::max(levelIndex, 0);
        // Travel forgets the ship a marker remembered.
        catalogue->unitAreaSaved = false;
        catalogue->savedUnitArea = 1;
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->missionManager.onGateTravel(area);
        catalogue->setCurrent(area, level);
        if (!catalogue->isCurrentAreaLimbus() && !catalogue->isCurrentLevelSecondary() &&
            !catalogue->isCurrentLevelOneiric())
            if (BackupManager* backups = Singleton<BackupManager>::instance)
                backups->requestSave(travelSaveDelay);
    }
    // Leaving a secondary level lands in front of the gate it was entered by; the limbus is
    // entered at its centre, where its milestone stands; any other change lands at the new
    // level's start pose, which entering the level has just worked out. The limbus's centre is
    // the origin its goals file was placed from, which the world's recentring has moved: at the
    // world's zero, after a long level flown, the milestone stood thousands of units away, too
    // far for its final show to reach the ship.
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const AltarBackdrop* altar = Singleton<AltarBackdrop>::instance;
    Ogre::Vector3 landing = altar ? altar->getOriginOffset() : Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    if (leftSecondary)
    {
        landing = returnPosition;
        orientation = returnOrientation;
    }
    else if (goals && !(catalogue && catalogue->isCurrentAreaLimbus()))
    {
        landing = goals->playerStartPosition;
        orientation = goals->startOrientation;
    }
    if (element->isDead())
    {
        element->setPosition(landing);
        element->setOrientation(orientation);
    }
    else
        element->reset(element->getOwner(), &landing, &orientation);
    if (element->asUnit() && catalogue)
        catalogue->placeAreaUnits(landing, orientation);
}

void GateManager::travelToArea(Element* element, int areaIndex, int levelIndex)
{
    if (!element)
        return;
    // Every travel without a gate says where it goes: a marker's, and the dream the trial boss's
    // fall leads into.
    logLine("Area travel: the ship is taken into area " + std::to_string(areaIndex) + ", level " +
                std::to_string(std::max(levelIndex, 0)),
            2);
    Ogre::Vector3 start;
    element->getPosition(start);
    changeLevel(element, areaIndex, levelIndex);
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->update();
    Ogre::Vector3 arrival;
    element->getPosition(arrival);
    repopulateAsteroids(arrival - start);
    returnPosition = start;
    returnOrientation = Ogre::Quaternion::IDENTITY;
    travelDone = true;
}

void GateManager::requestAreaTravel(int areaIndex, int levelIndex)
{
    requestedArea = areaIndex;
    requestedLevel = levelIndex;
}

void GateManager::update()
{
    if (requestedArea >= 0)
    {
        const int area = requestedArea;
        const int level = requestedLevel;
        requestedArea = -1;
        const SessionManager* session = Singleton<SessionManager>::instance;
        if (session && session->playerUnit)
            travelToArea(session->playerUnit, area, level);
    }
    PooledElementManager::update();
}
