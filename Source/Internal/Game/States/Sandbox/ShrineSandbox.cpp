/*
 * Creates a set of game managers, enters the shrine manager in the shared driver tables and then
 * waits on the game clock. The first logic step past the delay runs build, which fills the
 * catalogue, puts up the shrine and starts its wheel. From then on each step compares the wheel's
 * state with the values logged last and reports the differences. The driver tables hold a pointer
 * to the shrine manager and a callback on this object, so the destructor takes both out before the
 * managers are destroyed.
 */
#include "Game/States/Sandbox/ShrineSandbox.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/GravityWell.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Milestone.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreMath.h>

#include <algorithm>
#include <string>

const Ogre::Vector3 ShrineSandbox::shrinePosition(4300.0f, -450.0f, 450.0f);

namespace
{
// Goals per primary level: the wheel's spokes get as many models.
constexpr int goalsPerLevel[] = {3, 2, 4, 3};
// Two ordinary areas give four primary levels, one for each entry of goalsPerLevel; further levels
// wrap round to its start.
constexpr int levelsPerArea = 2;

// Where a manager stands in a driver table; the end when it is not there.
std::vector<PoolManager*>::iterator placeOf(std::vector<PoolManager*>& list, PoolManager* manager)
{
    return std::find(list.begin(), list.end(), manager);
}
}

ShrineSandbox::ShrineSandbox(UnitHuman* ship, WorldDrivers& drivers) : drivers(drivers), ship(ship)
{
    owned.create<SessionManager>();
    owned.create<AreaCatalogue>();
    owned.create<GoalManager>();
    owned.create<EventPresenter>();
    owned.create<ItemManager>();
    owned.create<GateManager>();
    shrines = owned.create<ShrineManager>();

    // The play state's orders: updated after the asteroids and before the totems, cleared
    // after the totems; its shift comes after those of the managers already driven.
    TotemManager* totems = Singleton<TotemManager>::instance;
    // Inserting at the found place puts the shrines just before the totems; when the totems are
    // not listed this appends them.
    drivers.updateOrder.insert(placeOf(drivers.updateOrder, totems), shrines);
    const auto totemClear = placeOf(drivers.clearOrder, totems);
    // The end has no successor, so the step past the totems is taken only when they were found: A,
    // totems, B becomes A, totems, shrines, B.
    drivers.clearOrder.insert(totemClear == drivers.clearOrder.end() ? totemClear : totemClear + 1, shrines);
    // The callback captures this object, so it must not stay in the table after the destructor has
    // run.
    drivers.shiftSteps.push_back([this](const Ogre::Vector3& offset) { shrines->shiftOrigin(offset); });
}

ShrineSandbox::~ShrineSandbox()
{
    // Removal goes by pointer and leaves a table without the manager as it is.
    for (std::vector<PoolManager*>* table : {&drivers.updateOrder, &drivers.clearOrder})
        table->erase(std::remove(table->begin(), table->end(), shrines), table->end());
    // This takes off the last step, whatever it is, so a shift step pushed after this sandbox's
    // own must be gone by now.
    drivers.shiftSteps.pop_back();
    // The shrines and their wheels go with the corner, before whoever made the manager.
    shrines->clear();
    // The session's unit is reset only if build set it and it is still this ship; a unit put there
    // by other code stays.
    if (SessionManager* session = Singleton<SessionManager>::instance)
        if (setSessionUnit && session->playerUnit == ship)
            session->playerUnit = nullptr;
    // The lines above still use the shrine manager and the session, so the owned singletons go
    // last.
    owned.destroyAll();
}

void ShrineSandbox::completeCatalogue()
{
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    GoalManager* goals = Singleton<GoalManager>::instance;
    // Keep the corners' areas and colours; two of them at least.
    while (catalogue->getAreaCount() < 2)
        catalogue->areas.push_back({Ogre::ColourValue(0.9f, 0.5f, 0.2f, 1.0f), false, "", {}});
    size_t primary = 0;
    for (Area& area : catalogue->areas)
    {
        // Levels and completion are rebuilt together, because completion holds one character per
        // level: "11" for an ordinary area, "X" for a limbus one.
        area.levels.clear();
        area.completion.clear();
        const int count = area.limbus ? 1 : levelsPerArea;
        for (int index = 0; index < count; ++index)
        {
            const std::string goalsFile = "ShrineSandboxGoals" + std::to_string(primary) + ".xml";
            area.levels.push_back({false, false, goalsFile, ""});
            area.completion += area.limbus ? 'X' : '1';
            if (area.limbus)
                continue;
            // The count repeats every four primary levels: level 1 gets 2 records, and level 5
            // gets 2 again.
            const int records = goalsPerLevel[primary % (sizeof(goalsPerLevel) / sizeof(goalsPerLevel[0]))];
            MissionRun group;
            group.fileName = goalsFile;
            group.records.resize(static_cast<size_t>(records));
            // The index rests on the last record, so a group of 3 records stands at 2.
            group.currentIndex = records - 1;
            for (MissionRecord& record : group.records)
                record.status = 3;
            goals->missionManager.runs.push_back(group);
            ++primary;
        }
    }
}

void ShrineSandbox::build()
{
    // Set before anything can fail, so a shrine that could not be built is not tried again at
    // every step.
    built = true;
    SessionManager* session = Singleton<SessionManager>::instance;
    if (!session->playerUnit)
    {
        session->playerUnit = ship;
        setSessionUnit = true;
    }
    completeCatalogue();
    // Story play: the shrine puts up its gates. Facing the loop (its front toward -x).
    Singleton<GoalManager>::instance->mode = ShrineManager::storyMode;
    // Minus 90 degrees about the y axis carries the local +z direction onto -x.
    const Ogre::Quaternion facing(Ogre::Radian(-Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
    shrine = shrines->createShrine(0, shrinePosition, facing);
    if (!shrine)
    {
        logLine("Shrine sandbox: no shrine could be built", 1);
        return;
    }
    shrines->restartShrines();
    std::vector<ItemManager::ThisaurosRecord>& records = Singleton<ItemManager>::instance->getThisaurosRecords();
    // Indices past the end are skipped: with only two records, record 0 is marked and index 2 is
    // ignored.
    for (const int index : collectedRecords)
        if (index < static_cast<int>(records.size()))
            records[static_cast<size_t>(index)].collected = true;
    shrines->syncWithItems();
    shrines->startCentrepieces();
    logLine("Shrine sandbox: the shrine stands with its gates and wheel; the catalogue is complete", 3);
}

void ShrineSandbox::fixedUpdate()
{
    const uint32_t now = GameClock::currentGameMs();
    // Zero means that the wait has not begun, so the delay counts from the first step with a
    // nonzero clock, not from construction.
    if (startMs == 0)
        startMs = now;
    if (!built && now - startMs >= buildDelayMs)
        build();
    logProgress();
}

void ShrineSandbox::logProgress()
{
    // There is no shrine before build or after a failed one, and then nothing is logged.
    const Milestone* wheel = shrine ? shrine->getProgressWheel() : nullptr;
    if (!wheel)
        return;
    auto report = [](const std::string& what) { logLine("Shrine sandbox: " + what, 3); };
    if (wheel->phase != loggedPhase)
    {
        loggedPhase = wheel->phase;
        report("wheel phase " + std::to_string(loggedPhase));
    }
    if (wheel->getSwarmState() != loggedSwarm)
    {
        loggedSwarm = wheel->getSwarmState();
        // The comparison uses the full value but the text drops the fraction, so 1.5 is logged as
        // 1.
        report("swarm state " + std::to_string(static_cast<int>(loggedSwarm)));
    }
    if (wheel->getWhirlState() != loggedWhirl)
    {
        loggedWhirl = wheel->getWhirlState();
        report("whirl state " + std::to_string(static_cast<int>(loggedWhirl)));
    }
    if (wheel->pendingValue != loggedPending)
    {
        loggedPending = wheel->pendingValue;
        report("pending value " + std::to_string(loggedPending));
    }
}
