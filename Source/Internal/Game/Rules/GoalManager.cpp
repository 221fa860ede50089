/*
 * Tracks the goals of a running game and works out where the player starts and is guided to. A
 * start method picks the mode (0 story, 1 single level, 2 boss trial, 3 versus) and fills the
 * mission runs, either through the area catalogue or from a fixed goals file. After that, events
 * drive it: each one goes to the missions, then the targets are recomputed from the current
 * record, then the event is handled. Targets are computed only in modes 0 and 1. A story may
 * continue from the slot's latest backup, which restores missions, areas, items, score and
 * counters.
 */
#include "Game/Rules/GoalManager.h"

#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreMath.h>

#include <algorithm>
#include <cstdio>

namespace
{
// A null element gives the zero vector, which callers cannot tell from an element at the origin;
// where that matters they test the pointer first.
Ogre::Vector3 positionOf(const Element* element)
{
    Ogre::Vector3 out = Ogre::Vector3::ZERO;
    if (element)
        element->getPosition(out);
    return out;
}

Ogre::Quaternion orientationOf(const Element* element)
{
    Ogre::Quaternion out = Ogre::Quaternion::IDENTITY;
    if (element)
        element->getOrientation(out);
    return out;
}

Ogre::Vector3 zAxisOf(const Element* element)
{
    // Without an element this is the world's Z axis, since the orientation is then identity.
    return (orientationOf(element) * Ogre::Vector3::UNIT_Z).normalisedCopy();
}

Ogre::Vector3 normalised(const Ogre::Vector3& v)
{
    return v.normalisedCopy();
}

// Half a turn about its own Y axis: X and Z negated.
Ogre::Quaternion halfTurnY(const Ogre::Quaternion& q)
{
    return q * Ogre::Quaternion(Ogre::Radian(Ogre::Math::PI), Ogre::Vector3::UNIT_Y);
}

Totem* firstActiveTotem()
{
    TotemManager* totems = Singleton<TotemManager>::instance;
    // The front entry may only be taken once the pool is known to have an active one.
    if (!totems || totems->getPool().getActive().empty())
        return nullptr;
    return totems->getPool().getActive().front().object->asTotem();
}
}

GoalManager::GoalManager() : lightColumns(new LightColumns())
{
    missionManager.clear();
    // The runs are emptied separately here and for the fixed goals files. Starting a story or a
    // level calls only clear() on the mission manager.
    missionManager.runs.clear();
    columnsReset();
    reset();
}

GoalManager::~GoalManager()
{
    delete lightColumns;
}

void GoalManager::reset()
{
    // Mode -1 keeps target refreshes idle, so a start method must set its mode after this call,
    // not before. Missions, light columns and versus rounds are not touched here.
    mode = -1;
    subState = 0;
    guideOrigin = targetPosition = startDirection = playerStartPosition = secondPlayerStartPosition =
        Ogre::Vector3::ZERO;
    startOrientation = Ogre::Quaternion::IDENTITY;
    AllTimeAIPwnagesCounter = CurrentWeaponUpsCollectedCounter = CurrentItemsCollectedCounter = CurrentSoulsCounter =
        AllTimeItemsCollectedCounter = AllTimeItemsSummonedCounter = AllTimeWeaponUpsSummonedCounter =
            AllTimeSoulsCounter = 0;
}

// The souls counter and the all-time counters run on across levels; only these four start again.
void GoalManager::resetLevelCounters()
{
    CurrentWeaponUpsCollectedCounter = 0;
    CurrentItemsCollectedCounter = 0;
    versusRoundsA = 0;
    versusRoundsB = 0;
}

void GoalManager::onEvent(int code)
{
    // Event 9000 is dropped before anything sees it: it is not traced, reaches no mission and
    // refreshes no target.
    if (code == 9000)
        return;
    // Only events from outside are traced. The follow-ups raised below arrive with a depth above 0
    // and are left out.
    if (dispatchDepth == 0)
    {
        // At the limit a block of half the limit is dropped from the old end, so the costly erase
        // at the front does not happen with every event.
        if (events.size() >= traceLimit)
            events.erase(events.begin(), events.begin() + traceLimit / 2);
        events.push_back(code);
    }
    ++dispatchDepth;
    // The missions come first because they may move to another record; the targets are then
    // computed for that record before the event is handled.
    missionManager.onEvent(code);
    refreshTargets();
    handle(code);
    // Event 9 is followed by 8 and event 2002 by 10, each sent through the whole path again once
    // the first has been handled. The depth is lowered only afterwards, so the follow-ups still
    // count as nested.
    if (code == 9)
        onEvent(8);
    else if (code == 2002)
        onEvent(10);
    --dispatchDepth;
}

void GoalManager::completeMissionStep(int notice)
{
    MissionRecord* record = missionManager.getCurrentRecord();
    // The notice must match the current record and that record must still be waiting, so a
    // repeated or early notice completes nothing. The status is set before advancing because
    // advancing may make another record current. The targets are refreshed in either case.
    if (record && record->goalNotice == notice && record->isWaiting())
    {
        record->status = 3;
        missionManager.advance();
    }
    refreshTargets();
}

bool GoalManager::hasOpenMission() const
{
    const MissionRecord* record = missionManager.getCurrentRecord();
    // Missions are closed only when the current record is the last one and is done. Having no
    // record at all counts as open.
    return !(record && missionManager.isLastRecord() && record->isDone());
}

int GoalManager::countMissionsWithEvent(int code) const
{
    int n = 0;
    for (const MissionRecord& record : missionManager.records)
        n += record.goalNotice == code ? 1 : 0;
    return n;
}

Ogre::Vector3 GoalManager::getTargetPosition(Ogre::Vector3& out) const
{
    // The same point is written to the argument and returned.
    out = getGoalPosition();
    return out;
}

Ogre::Vector3 GoalManager::getTrialBossPosition() const
{
    // The place of a unit of type 16 is preferred; without one the centre of the shrines is used,
    // and without a shrine manager the origin.
    if (const UnitManager* units = Singleton<UnitManager>::instance)
        if (const Unit* boss = units->findUnitOfType(16))
            return positionOf(boss);
    const ShrineManager* shrines = Singleton<ShrineManager>::instance;
    return shrines ? shrines->getCentre() : Ogre::Vector3::ZERO;
}

bool GoalManager::isColumnTimeout() const
{
    // True at once while no column has advanced, otherwise from 2 seconds after the activation
    // stamp: 1999 ms is still false, 2000 ms is true.
    return getColumnsAdvanced() == 0 ||
           static_cast<float>(GameClock::currentGameMs() - columnsActivationStamp()) * 0.001f >= 2.0f;
}

Ogre::Vector3 GoalManager::getGoalPosition() const
{
    // Sources are tried in order: the light columns in level mode, then the boss or shrine centre
    // once a story's missions are closed in a limbus with everything complete, and otherwise the
    // computed target.
    if (mode == 1 && lightColumns)
        return columnsPoint();
    if (mode == 0 && !hasOpenMission())
    {
        const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
        if (catalogue && catalogue->isCurrentAreaLimbus() && catalogue->isAllComplete())
            return getTrialBossPosition();
    }
    return targetPosition;
}

void GoalManager::startStory()
{
    // The reset sets the mode to -1, so it has to come before the mode is chosen. The mode is also
    // copied to the session before the catalogue enters the level.
    reset();
    missionManager.clear();
    mode = 0;
    SessionManager* session = Singleton<SessionManager>::instance;
    if (session)
        session->goalMode = 0;
    startCatalogue(true);
}

void GoalManager::startLevel()
{
    reset();
    missionManager.clear();
    columnsSetActive(0);
    mode = 1;
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->goalMode = 1;
    startCatalogue(false);
}

void GoalManager::startBossTrial()
{
    startFixedFile(2, "..//XML//Goals//GoalsBossTrial.xml");
}

void GoalManager::startVersus()
{
    startFixedFile(3, "..//XML//Goals//GoalsVersus.xml");
}

void GoalManager::startFixedFile(int32_t goalMode, const std::string& path)
{
    // Unlike a story or level start, this empties the runs and loads one file directly. It neither
    // sets an area in the catalogue nor looks at a backup.
    missionManager.clear();
    missionManager.runs.clear();
    columnsReset();
    reset();
    mode = goalMode;
    if (SessionManager* session = Singleton<SessionManager>::instance)
        session->goalMode = goalMode;
    missionManager.load(path);
    AllTimeAIPwnagesCounter = CurrentWeaponUpsCollectedCounter = CurrentItemsCollectedCounter = CurrentSoulsCounter =
        AllTimeItemsCollectedCounter = AllTimeItemsSummonedCounter = AllTimeWeaponUpsSummonedCounter =
            AllTimeSoulsCounter = 0;
}

void GoalManager::refreshTargets()
{
    // Every call is counted, including those that leave at the test below. That test also
    // guarantees at least one record, which the table relies on.
    ++targetRefreshes;
    if ((mode != 0 && mode != 1) || missionManager.records.empty())
        return;
    const Ogre::Vector3 before = targetPosition;
    const char* what = refreshTargetsTable();
    // A target that moves is told in the log with what it now is, so that no jump of the goal is
    // left unexplained beside the world's recentring (which moves it with everything else).
    if (before.squaredDistance(targetPosition) > 1.0f)
    {
        char line[224];
        const int length = std::snprintf(line, sizeof(line), "Goal: the target moves %.1f units, to (%.1f, %.1f, %.1f): %s",
                                         before.distance(targetPosition), targetPosition.x, targetPosition.y,
                                         targetPosition.z, what);
        // The length is what the full text needs, so it may exceed the buffer; the suffix is added
        // only if the text fitted. The event named is the traced outer one: a move during
        // follow-up 8 is reported under event 9.
        if (dispatchDepth > 0 && !events.empty() && length > 0 && static_cast<size_t>(length) < sizeof(line))
            std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " (goal event %d)", events.back());
        logLine(line, 2);
    }
}

// Picks the guide origin, target, start direction and orientation from the first case that
// matches, so the order of the cases matters. Dreams and dungeons come first, then a run with a
// single goal, then the finished limbus, then the first, middle and last goal. The later cases
// read a second record, which is allowed because a run of one has already been taken. The text
// returned is used for the log.
const char* GoalManager::refreshTargetsTable()
{
    const char* what = "the current goal";
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const bool limbus = catalogue && catalogue->isCurrentAreaLimbus();
    const bool oneiric = catalogue && catalogue->isCurrentLevelOneiric();
    const bool secondary = catalogue && catalogue->isCurrentLevelSecondary();
    const bool allComplete = catalogue && catalogue->isAllComplete();
    const std::vector<MissionRecord>& records = missionManager.records;
    const size_t n = records.size();
    // The index is forced into the list: -1 reads record 0, and 7 in a list of five reads record
    // 4.
    const size_t k = static_cast<size_t>(std::max(0, std::min(missionManager.currentIndex, static_cast<int32_t>(n) - 1)));
    TotemManager* totems = Singleton<TotemManager>::instance;
    GateManager* gates = Singleton<GateManager>::instance;
    Totem* first = firstActiveTotem();
    auto R = [&](size_t i) { return records[i].worldPosition; };
    auto O = [&](size_t i) { return records[i].object; };
    // The orientation of a record's object, identity without one.
    auto objectOrientation = [&](size_t i) { return orientationOf(O(i)); };

    // Both special levels need an active totem to start from; without one they fall through to the
    // ordinary goal cases.
    if (oneiric && first)
    {
        guideOrigin = positionOf(first);
        const Gate* exit = gates ? gates->findExitGate() : nullptr;
        // Without an exit gate the current goal's place stays the target: the world's origin is
        // wherever the last recentring left it, a point near the ship and no goal at all.
        targetPosition = exit ? positionOf(exit) : R(k);
        what = exit ? "the exit gate of the dream" : "the current goal of the dream";
        startDirection = normalised(targetPosition - guideOrigin);
        startOrientation = Ogre::Quaternion::IDENTITY;
    }
    else if (secondary && first)
    {
        guideOrigin = positionOf(first);
        const Gate* exit = gates ? gates->findExitGate() : nullptr;
        const Totem* last = totems ? totems->getLastTotem() : nullptr;
        // The exit gate is preferred, then the last totem, then the current goal's own place.
        targetPosition = exit ? positionOf(exit) : last ? positionOf(last) : R(k);
        what = exit ? "the exit gate of the dungeon" : last ? "the dungeon's last stone" : "the current goal";
        startDirection = Ogre::Vector3::UNIT_Z;
        startOrientation = Ogre::Quaternion::IDENTITY;
    }
    else if (n == 1)
    {
        // The guide origin lies in front of the goal's object, looking back at it. In mode 1, an
        // object at the origin facing positive Z gives a guide origin of (0, 0, 200) and a
        // direction of (0, 0, -1). Without an object the world's Z axis is used.
        const float d = mode == 1 ? 200.0f : 2000.0f;
        const Element* object = O(0);
        guideOrigin = object ? positionOf(object) + zAxisOf(object) * d : R(0) + Ogre::Vector3::UNIT_Z * d;
        targetPosition = R(0);
        startDirection = object ? -zAxisOf(object) : Ogre::Vector3::NEGATIVE_UNIT_Z;
        startOrientation = object ? halfTurnY(orientationOf(object)) : Ogre::Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        // A limbus is guided to the middle of its ways out; a limbus with no exit gate has no
        // middle (it would be the world's origin, a point of nothing), and its one goal, the
        // marker that leads back, stays the target.
        if (limbus && gates && gates->findExitGate())
        {
            // The catalogue needs no null test here, because limbus is true only when there is
            // one.
            const Ogre::Vector3 a = gates->getAveragePosition(catalogue->currentArea);
            if (const Gate* gate = gates->findGateToAreaOne())
            {
                const SessionManager* session = Singleton<SessionManager>::instance;
                // The start moves out along the gate's own Z axis, 4000 units when everything is
                // complete and the travel flag is set, otherwise 1320, and 200 units up its Y
                // axis. It is measured from the gates' average position, not from the gate.
                const float e = allComplete && session && session->travelFlag ? 4000.0f : 1320.0f;
                const Ogre::Quaternion q = orientationOf(gate);
                guideOrigin = a + (q * Ogre::Vector3::UNIT_Z).normalisedCopy() * e +
                              (q * Ogre::Vector3::UNIT_Y).normalisedCopy() * 200.0f;
            }
            targetPosition = a;
            what = "the middle of the area's exit gates";
            startDirection = Ogre::Vector3::NEGATIVE_UNIT_Z;
            startOrientation = Ogre::Quaternion::IDENTITY;
        }
    }
    else if (allComplete && limbus)
    {
        if (first)
        {
            targetPosition = positionOf(first);
            what = "the first totem";
            startDirection = zAxisOf(first);
            // The start lies 220 units behind the totem along its Z axis, so the direction leads
            // straight to it.
            guideOrigin = targetPosition - startDirection * 220.0f;
            startOrientation = orientationOf(first);
        }
        else
        {
            targetPosition = R(0);
            // Without a totem, the line from the first goal to the second gives the direction, and
            // the start is set back 1500 units along it.
            startDirection = normalised(R(1) - R(0));
            guideOrigin = targetPosition - startDirection * 1500.0f;
            startOrientation = objectOrientation(0);
        }
    }
    else if (k == 0 && limbus)
    {
        const Element* object = O(0);
        guideOrigin = object ? positionOf(object) + zAxisOf(object) * 150.0f : R(0);
        targetPosition = R(0);
        startDirection = object ? -zAxisOf(object) : Ogre::Vector3::UNIT_Z;
        startOrientation = object ? halfTurnY(orientationOf(object)) : Ogre::Quaternion::IDENTITY;
    }
    else if (k == 0)
    {
        targetPosition = R(0);
        // The first goal has no predecessor to come from, so the approach is extended backwards:
        // with goals at (0, 0, 0) and (0, 0, 900), the start is (0, 0, -500).
        startDirection = normalised(R(1) - R(0));
        guideOrigin = targetPosition - startDirection * 500.0f;
        startOrientation = objectOrientation(0);
    }
    else if (k < n - 1)
    {
        // The way leads from the previous goal to the current one; at index 2 of five, from record
        // 1 to record 2.
        guideOrigin = R(k - 1);
        targetPosition = R(k);
        startDirection = normalised(targetPosition - guideOrigin);
        startOrientation = objectOrientation(k);
    }
    else
    {
        bool done = false;
        // With the last goal done in a limbus, the way leads 1000 units along Z from the first
        // active shrine. If there is none, the last two records are used as for a middle goal.
        if (records[k].isDone() && limbus)
            if (const ShrineManager* shrines = Singleton<ShrineManager>::instance)
                if (!shrines->getPool().getActive().empty())
                {
                    guideOrigin = positionOf(shrines->getPool().getActive().front().object);
                    targetPosition = guideOrigin + Ogre::Vector3(0.0f, 0.0f, 1000.0f);
                    what = "ahead of the shrine";
                    startDirection = Ogre::Vector3::UNIT_Z;
                    startOrientation = Ogre::Quaternion::IDENTITY;
                    done = true;
                }
        if (!done)
        {
            guideOrigin = R(n - 2);
            targetPosition = R(n - 1);
            startDirection = normalised(targetPosition - guideOrigin);
            startOrientation = objectOrientation(n - 1);
        }
    }

    // Ordinary limbus levels override the orientation from the table with a half turn about Y (w
    // is the first component), which faces negative Z.
    if (limbus && !oneiric && !secondary)
        startOrientation = Ogre::Quaternion(0.0f, 0.0f, 1.0f, 0.0f);
    else if (!secondary && !(catalogue && catalogue->wasPreviousLevelSecondary()))
    {
        // The orientation is turned so that its Z axis points from the guide origin to the target.
        // The rotation is multiplied from the left because it is expressed in world axes, and Y is
        // the axis to use when the two directions are opposite. A dungeon, or the level after one,
        // keeps the orientation from the table.
        const Ogre::Vector3 from = startOrientation * Ogre::Vector3::UNIT_Z;
        const Ogre::Vector3 to = targetPosition - guideOrigin;
        // With start and target at the same point there is no direction to turn to.
        if (to.squaredLength() > 0.0f)
            startOrientation = from.getRotationTo(to, Ogre::Vector3::UNIT_Y) * startOrientation;
    }
    playerStartPosition = guideOrigin;
    return what;
}

// Enters the first level of a story or a chosen level. The order is fixed: what the backup holds
// is restored, then the catalogue is set to the area and level, then the counters are assigned,
// and the gates and shrines follow last.
void GoalManager::startCatalogue(bool story)
{
    SessionManager* session = Singleton<SessionManager>::instance;
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // A story begins at area 0, level 0 unless a backup replaces both; a single level takes the
    // session's start fields, or 0 without a session.
    int area = story ? 0 : (session ? session->startArea : 0);
    int level = story ? 0 : (session ? session->startLevel : 0);
    int armourArea = 0;
    const BackupRecord* backup = nullptr;
    if (story)
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            if (backups->enabled && backups->currentSlot >= 0 && backups->isSlotUsed(backups->currentSlot))
                backup = backups->getLatestBackup(backups->currentSlot);
    if (backup)
    {
        // Runs, completions, thisauros and score are put back before the level is set below, so
        // that it is entered with the restored state.
        missionManager.restoreFromBackup();
        area = backup->AreaIndex;
        level = backup->LevelIndex;
        armourArea = backup->ArmorIndex;
        if (catalogue)
            catalogue->restoreCompletions();
        if (ItemManager* items = Singleton<ItemManager>::instance)
            items->restoreCollectedThisauros();
        if (ScoreManager* score = Singleton<ScoreManager>::instance)
            score->restoreFromBackup();
        // A negative level is raised to 0 first; cast directly, -1 would become 4294967295.
        if (session)
            session->zizirLevel = static_cast<uint32_t>(std::max(0, backup->Zizir));
    }
    if (catalogue)
    {
        if (story)
        {
            const Game* game = Singleton<Game>::instance;
            // The session's start area is used only if startup is done and the game is in state
            // 36; otherwise it is the backup's armour area, or 0 for a new story.
            catalogue->unitArea = session && session->startupDone && game && game->currentStateId == 36
                                      ? session->startArea
                                      : armourArea;
            // Set before the level is entered, so the request is already pending at that point.
            catalogue->pendingUnitRestore = true;
        }
        catalogue->setCurrent(area, level);
    }
    if (story)
    {
        const ScoreManager* score = Singleton<ScoreManager>::instance;
        logLine("Goals: the story starts in area " + std::to_string(area) + ", level " + std::to_string(level) +
                    ", score " + std::to_string(score ? score->score : 0) +
                    (backup ? " (from the slot's latest backup)" : " (a new story)"),
                2);
        // Where the runs stand once the level is entered: a continued story goes on past the
        // goals and the levels that were done when its backup was taken.
        const MissionRecord* current = missionManager.getCurrentRecord();
        // The index equals the number of goals before the current one, and the current one is
        // added when done: index 2 gives 3 if that goal is done, otherwise 2.
        const size_t done = current ? static_cast<size_t>(missionManager.currentIndex) + (current->isDone() ? 1 : 0) : 0;
        size_t levelsDone = 0;
        // A run counts as done only if it stands on its last record and that record is done; an
        // empty run does not count.
        for (const MissionRun& run : missionManager.runs)
            levelsDone += !run.records.empty() && run.currentIndex + 1 == static_cast<int32_t>(run.records.size()) &&
                          run.records.back().isDone();
        logLine("Goals: the level's run stands at " + std::to_string(done) + " of its " +
                    std::to_string(missionManager.records.size()) + " goals done; " + std::to_string(levelsDone) +
                    " of the story's " + std::to_string(missionManager.runs.size()) + " levels done",
                2);
    }
    if (backup)
    {
        // Assigned after the level has been set, so the backup's numbers replace whatever the
        // counters held by then.
        AllTimeAIPwnagesCounter = backup->AllTimeAIPwnagesCounter;
        CurrentWeaponUpsCollectedCounter = backup->CurrentWeaponUpsCollectedCounter;
        CurrentItemsCollectedCounter = backup->CurrentItemsCollectedCounter;
        CurrentSoulsCounter = backup->CurrentSoulsCounter;
        AllTimeItemsCollectedCounter = backup->AllTimeItemsCollectedCounter;
        AllTimeItemsSummonedCounter = backup->AllTimeItemsSummonedCounter;
        AllTimeWeaponUpsSummonedCounter = backup->AllTimeWeaponUpsSummonedCounter;
        AllTimeSoulsCounter = backup->AllTimeSoulsCounter;
        // The armour is limited to what this unit can carry: with a maximum of 3, a stored 5
        // becomes 3 and a stored -1 becomes 0. Without a player unit, or with one that is not
        // human, the value is passed over.
        if (Unit* unit = session ? session->playerUnit : nullptr)
            if (UnitHuman* human = unit->asUnitHuman())
                human->armourCount = std::min(static_cast<unsigned>(std::max(0, backup->Shl)), human->armourMaximum);
    }
    else
        AllTimeAIPwnagesCounter = CurrentWeaponUpsCollectedCounter = CurrentItemsCollectedCounter =
            CurrentSoulsCounter = AllTimeItemsCollectedCounter = AllTimeItemsSummonedCounter =
                AllTimeWeaponUpsSummonedCounter = AllTimeSoulsCounter = 0;
    ShrineManager* shrines = Singleton<ShrineManager>::instance;
    // An area that is already complete on entry, for example after restoring a backup, has its
    // gates unsealed and its shrine centrepieces started right away.
    if (catalogue)
        if (const Area* current = catalogue->getCurrentArea(); current && current->isComplete())
        {
            catalogue->unsealGates(current->limbus);
            if (shrines)
                shrines->startCentrepieces();
        }
    // Comes last so that the shrines are matched to the items after any collected thisauros have
    // been restored.
    if (shrines)
        shrines->syncWithItems();
}
