/*
 * Leads the player through a level's list of goals, one current record at a time. On render steps
 * the update activates a fresh record (status 0), watches it (1) until its boss or goal item is
 * there (2), and closes it (4) after a matching event has set it to 3. The event handler does the
 * immediate follow-up work, and the index moves in a later update. Progress is copied into runs
 * kept by goals file name, which a backup can overwrite. The same update also brings volatile
 * objects into being and fades them by distance from the viewpoint.
 */
#include "Game/Rules/MissionManager.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/Level.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Items/ItemMarker.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/Block.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace
{
// Compares exactly, with no tolerance: the slightest remaining drift or spin counts as movement,
// so the record's position keeps being refreshed.
bool isZeroVector(const Ogre::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Accepts null, which lets callers test an object that was never bound or has already been
// dropped.
bool hasLife(const Element* element)
{
    return element && element->isMainHullAlive();
}

// Without an area catalogue the answer is false, so callers fall back to the treatment of an
// ordinary area.
bool currentAreaIsLimbus()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    return catalogue && catalogue->isCurrentAreaLimbus();
}
}

bool MissionRun::isComplete() const
{
    // The first record decides how the run is judged. If it has notice 9000, the run is complete
    // when all records have 9000, and neither index nor status counts. An empty run is not
    // complete in either case.
    if (!records.empty() && records.front().goalNotice == 9000)
        return std::all_of(records.begin(), records.end(),
                           [](const MissionRecord& record) { return record.goalNotice == 9000; });
    // The index must stand on the last record as well: of 4 records, index 3 with that record
    // done. This works because closing the last goal leaves the index there instead of moving it
    // past the end.
    return !records.empty() && currentIndex + 1 == static_cast<int32_t>(records.size()) &&
           records.back().isDone();
}

void MissionRecord::init(bool main, int32_t mission, int32_t notice, int32_t reference, Element* element,
                         const Ogre::Vector3& local)
{
    mainFlag = main;
    missionIndex = mission;
    status = 0;
    goalNotice = notice;
    referenceType = reference;
    object = element;
    target = nullptr;
    localPosition = local;
    enemies.clear();
    // Must come last, since it reads the object, target and local position set above.
    updatePosition();
}

// Picks the source by priority: a target (the boss found for the goal), then the object the record
// is tied to, then the local position taken as a world position.
void MissionRecord::updatePosition()
{
    if (target)
        target->getPosition(worldPosition);
    else if (object)
    {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        object->getPosition(position);
        object->getOrientation(orientation);
        // Scale first, then rotation, then translation. A local position of (2, 0, 0) on an
        // unrotated object of uniform scale 50 at (100, 0, 0) gives (200, 0, 0).
        worldPosition = position + orientation * (localPosition * object->getScale());
    }
    else
        worldPosition = localPosition;
}

// Runs when the update meets status 0, so a second time if gate travel has set an open record back
// to 0. Records without an object, or with another reference type than those listed, need no
// preparation.
void MissionRecord::activate()
{
    if (!object)
        return;
    switch (referenceType)
    {
    case 1008:
        // The stone put its vital layer down when it was placed: the goal raises it.
        object->activateVitalLayer();
        break;
    case 1084:
        // The object brings its own delay, so the destruction is set going here and takes effect
        // later.
        object->destroyAfter(object->getDestructionDelay());
        break;
    case 1110:
        // Every movable link makes one swing with its first movement.
        for (int i = 0; i < object->getHullCount(); ++i)
            object->setLinkMovementIterations(i, 0, 1);
        break;
    default:
        break;
    }
}

MissionManager::MissionManager()
{
    volatileObjects.reserve(volatileReserve);
    clear();
    // Needed besides clear(), which leaves the saved runs alone so that they outlast a change of
    // level.
    runs.clear();
}

MissionManager::~MissionManager() = default;

void MissionManager::clear()
{
    // Counting the check interval from now delays the first check of a new level by one full
    // interval.
    lastCheckTime = GameClock::currentGameMs();
    lastCompletionTime = lastCheckTime;
    markersCollected = 0;
    cycles = 0;
    dungeonLevel = 0;
    currentIndex = 0;
    fileName.clear();
    records.clear();
    volatileObjects.clear();
}

// Gives null for an empty list or an index out of range. The pointer goes into the record vector,
// so it must not be kept across setRecords() or restoreFromBackup(), which replace the contents.
MissionRecord* MissionManager::getCurrentRecord()
{
    return currentIndex >= 0 && currentIndex < static_cast<int32_t>(records.size())
               ? &records[static_cast<size_t>(currentIndex)]
               : nullptr;
}

const MissionRecord* MissionManager::getCurrentRecord() const
{
    // The cast is sound because the other overload writes nothing; it saves a second copy of the
    // range check.
    return const_cast<MissionManager*>(this)->getCurrentRecord();
}

// Replaces the list and starts at its first goal. File name, markers, cycles and dungeon level
// stay as they are and have to be set separately.
void MissionManager::setRecords(const std::vector<MissionRecord>& list)
{
    records = list;
    currentIndex = 0;
}

void MissionManager::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    // Comes before the record test, so volatile objects are served even in a level without goals.
    updateVolatileObjects();
    MissionRecord* record = getCurrentRecord();
    if (!record)
        return;
    // A record is followed while it has a target or its living object moves or turns. For a
    // resting object the last world position still holds and the work is saved.
    if (record->target ||
        (hasLife(record->object) &&
         (!isZeroVector(record->object->getLinearVelocity()) || !isZeroVector(record->object->getAngularVelocity()))))
        record->updatePosition();
    // One step per pass: a record activated now is first checked in a later pass. Status 2 has no
    // case because it waits for onEvent(), and 4 because the goal is closed.
    switch (record->status)
    {
    case 0:
        record->activate();
        record->status = 1;
        break;
    case 1:
        checkRecord(*record);
        break;
    case 3:
        finishCurrent();
        break;
    default:
        break;
    }
}

void MissionManager::checkRecord(MissionRecord& record)
{
    if (record.status != 1)
        return;
    const uint32_t now = GameClock::currentGameMs();
    // Milliseconds become seconds here. The stamp is renewed only when a check really takes place,
    // so skipped passes add up to the interval.
    if (static_cast<float>(now - lastCheckTime) * 0.001f < checkInterval)
        return;
    lastCheckTime = now;

    GoalManager* goals = Singleton<GoalManager>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Without a goal manager goal and guide are the same point, which makes the way zero and
    // leaves just the fixed distance of 1000 to decide.
    const Ogre::Vector3 goal = goals ? goals->getGoalPosition() : record.worldPosition;
    const Ogre::Vector3 guide = goals ? goals->guideOrigin : record.worldPosition;
    bool reached = false;
    if (session && session->playerUnit)
    {
        Ogre::Vector3 player;
        session->playerUnit->getPosition(player);
        const float u = (goal - player).length();
        const float way = (guide - goal).length();
        // Near enough means under 1000 units, or under a quarter of the way from guide origin to
        // goal. With a way of 8000 the goal counts as reached below 2000; with 2000 the quarter is
        // 500 and the fixed 1000 decides. The test for a positive way prevents a division by zero.
        reached = u < 1000.0f || (way > 0.0f && u / way < 0.25f);
    }

    const int notice = record.goalNotice;
    if (notice >= 1000 && notice <= 1004)
    {
        // Indexed by notice minus 1000, and the event code uses the same offset: notice 1002 looks
        // for unit type 6 and raises event 24.
        static const int bossTypes[] = {25, 5, 6, 18, 19};
        UnitManager* units = Singleton<UnitManager>::instance;
        Unit* boss = units ? units->findUnitOfType(bossTypes[notice - 1000]) : nullptr;
        if (boss && boss->isMainHullAlive())
        {
            record.status = 2;
            // From now on updatePosition() follows the boss instead of the object or the fixed
            // point.
            record.target = boss;
            if (goals)
                goals->onEvent(22 + (notice - 1000));
        }
    }
    else if (notice == 2000 || notice == 3000)
    {
        // For these two reference types the goal item is set free by the death of the object,
        // however near the player is. With other types the player's approach brings it out.
        const bool bound = record.referenceType == 1008 || record.referenceType == 1012;
        if (bound)
        {
            if (record.object && !record.object->isMainHullAlive())
                placeGoalItem(record, true);
        }
        else if (reached)
            placeGoalItem(record, false);
    }
    else if ((notice == 2001 || notice == 2002) && reached)
        placeGoalItem(record, false);

    // Reached with status 2 only in the pass that made the change, because the guard at the top
    // turns later calls away. So a backup is selected once per activation of a goal.
    if (record.status == 2)
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->selectFreeBackup();
}

// Puts the goal's item or block into the world and sets the record waiting. With atObject it
// appears at the object's centre, otherwise at the record's world position.
void MissionManager::placeGoalItem(MissionRecord& record, bool atObject)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    Player* owner = session ? session->player : nullptr;
    Ogre::Vector3 position = record.worldPosition;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    if (atObject && record.object)
    {
        record.object->getCentrePosition(position);
        record.object->getOrientation(orientation);
    }
    else if (record.object && (record.goalNotice == 2001 || record.goalNotice == 2002 || hasLife(record.object)))
        record.object->getOrientation(orientation);
    // Set before anything is created and whatever the creation returns, so the next check does not
    // place a second item.
    record.status = 2;

    bool affector = true;
    if (record.goalNotice == 2000 || record.goalNotice == 3000)
    {
        // Notice 2000 makes an item of kind 0, notice 3000 one of kind 1. The colour step relies
        // on the new item being the last in the manager, hence it follows a successful
        // createItem().
        if (ItemManager* items = Singleton<ItemManager>::instance)
            if (items->createItem(owner, record.goalNotice == 2000 ? 0 : 1, &position, &orientation, 0, true) &&
                record.goalNotice == 3000)
                // The alternative marker leads to an area of its own and wears that area's colour.
                if (ItemMarker* marker = items->getLastItem() ? items->getLastItem()->asItemMarker() : nullptr)
                    marker->assignNextArea();
        // The affector is left out in one case: a marker brought out by approach for reference
        // type 1005. Blocks keep the initial true.
        affector = atObject || record.referenceType != 1005;
    }
    else if (BlockManager* blocks = Singleton<BlockManager>::instance)
        blocks->createBlock(-1, position, orientation);

    if (affector)
        if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
        {
            const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
            const Ogre::ColourValue colour = catalogue ? catalogue->getCurrentMainColour() : Ogre::ColourValue::White;
            AffectorRequest request;
            request.type = 0;
            // The request carries addresses of locals, which are valid until this method returns.
            request.position = &position;
            request.orientation = &orientation;
            request.startScale = 20.0f;
            request.power = 80.0f;
            request.colour = &colour;
            affectors->createAffector(request);
        }
    if (record.goalNotice == 2000 || record.goalNotice == 3000)
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(9);
}

// Code 33 is handled whatever the current goal is; after that the same code may still complete the
// goal whose notice it matches.
void MissionManager::onEvent(int code)
{
    if (code == 33)
    {
        ++dungeonLevel;
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->save(false);
    }
    MissionRecord* record = getCurrentRecord();
    if (record && record->goalNotice == code && record->isWaiting())
    {
        // Marks the goal as taken but leaves the index alone, so advance() still works on this
        // record. The next update on a render step closes it, unless gate travel does so first.
        record->status = 3;
        advance();
    }
}

// Carries out what follows at once from a taken goal: saving, clearing units, announcing and
// music. The index is not moved here, so i is still the goal just taken.
void MissionManager::advance()
{
    MissionRecord* record = getCurrentRecord();
    if (!record)
        return;
    const int32_t i = currentIndex;
    const int32_t count = static_cast<int32_t>(records.size());
    // This copy holds status 3 and the old index; closeCurrent() later overwrites it with status 4
    // and the next index.
    if (isCheckpointGoal(i) && !fileName.empty())
        saveRun(fileName);
    if ((record->goalNotice == 2000 || record->goalNotice == 3000) && record->referenceType == 1004)
        if (UnitManager* units = Singleton<UnitManager>::instance)
            units->destroyUnitsExcept(nullptr);
    if (record->referenceType == 2000 && record->object)
    {
        Ogre::Vector3 position;
        record->object->getPosition(position);
        // Moves the goal point beside the object along the world x axis, clear of its size: a
        // largest scale of 150 gives 2 * (150 + 100) = 500 units.
        record->localPosition = Ogre::Vector3(2.0f * (record->object->getLargestScale() + 100.0f), 0.0f, 0.0f);
        record->worldPosition = position + record->localPosition;
    }
    GoalManager* goals = Singleton<GoalManager>::instance;
    // Only a goal with another one after it gets the presentation and event 34; the last goal
    // raises event 36 instead.
    if (goals && goals->mode == 0 && i + 1 < count)
    {
        if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
        {
            EventPresenter::Event event;
            event.kind = 3;
            event.duration = 2.0f;
            if (const GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
                if (const Scene* scene = graphics->getCurrentScene())
                    event.rig = scene->getFirstCameraRig();
            presenter->queue.push_back(event);
        }
        goals->onEvent(34);
    }
    if (i + 1 == count)
    {
        if (goals)
            goals->onEvent(36);
        // In a run of one goal the first is also the last, and the branch for index 0 below is not
        // reached. The music change therefore has to be made here.
        if (count == 1)
            playSecondTrack();
    }
    else if (i == 0)
        playSecondTrack();
}

void MissionManager::playSecondTrack() const
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Level* level = catalogue ? catalogue->getCurrentLevel() : nullptr;
    SoundManager* sound = Singleton<SoundManager>::instance;
    // A level without music data (track -1) keeps whatever plays.
    if (!level || !sound || level->secondMusicTrack < 0)
        return;
    // When both tracks are the same and already playing, a crossfade would only fade the piece
    // into itself.
    if (sound->isPlaying(level->firstMusicTrack) && level->firstMusicTrack == level->secondMusicTrack)
        return;
    sound->crossfadeMusic(level->secondMusicTrack, true, level->musicCrossfadeDuration);
}

void MissionManager::finishCurrent()
{
    // Index and count are taken first because closeCurrent() moves the index, and the checkpoint
    // question is about the goal just finished.
    const int32_t i = currentIndex;
    const int32_t count = static_cast<int32_t>(records.size());
    if (!closeCurrent())
        return;
    // In Limbus intermediate checkpoints write no backup; only the end of the run does. By now
    // closeCurrent() has updated the saved run.
    if (isCheckpointGoal(i) && (!currentAreaIsLimbus() || i + 1 >= count))
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->save(false);
}

// Closes the current record and moves on. Returns false, with nothing changed, when there is no
// current record.
bool MissionManager::closeCurrent()
{
    MissionRecord* record = getCurrentRecord();
    if (!record)
        return false;
    const int32_t i = currentIndex;
    const int32_t count = static_cast<int32_t>(records.size());
    const bool checkpoint = isCheckpointGoal(i);
    record->status = 4;
    // Clamped to the last record: with 3 goals, closing index 1 leads to 2, and closing 2 stays at
    // 2. That second case is also the one that counts a cycle.
    currentIndex = std::min(i + 1, count - 1);
    lastCompletionTime = GameClock::currentGameMs();
    if (i < count && i + 1 >= count)
        ++cycles;
    if (GoalManager* goals = Singleton<GoalManager>::instance)
        goals->refreshTargets();
    // Saved after the index has moved, so the stored run resumes at the next goal. The checkpoint
    // flag was worked out from the old index.
    if (checkpoint && !records.empty() && !fileName.empty())
        saveRun(fileName);
    return true;
}

// The first goal and the last two are checkpoints at every difficulty, which adds more in between.
// With 12 goals difficulty 0 gives the even indices and 11, difficulty 1 gives 0, 5, 10 and 11,
// and difficulty 2 gives 0, 6, 10 and 11. Without a score manager 1 is assumed.
bool MissionManager::isCheckpointGoal(int32_t index) const
{
    const int32_t count = static_cast<int32_t>(records.size());
    if (index == 0 || index + 1 == count || index + 2 == count)
        return true;
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    switch (score ? score->difficulty : 1)
    {
    case 0:
        return index % 2 == 0;
    case 1:
        return index % 5 == 0;
    case 2:
        return index == count / 2;
    default:
        return false;
    }
}

void MissionManager::storeRun()
{
    if (!records.empty() && !fileName.empty())
        saveRun(fileName);
}

// Overwrites the run of that name or appends a new one. Appending can move the run vector's
// storage, so pointers from findMission() must not be held across a call.
void MissionManager::saveRun(const std::string& name)
{
    if (MissionRun* run = findMission(name))
    {
        run->markersCollected = markersCollected;
        run->cycles = cycles;
        run->dungeonLevel = dungeonLevel;
        run->currentIndex = currentIndex;
        // Grows when needed but does not shrink, so extra saved records beyond the live list stay.
        if (run->records.size() < records.size())
            run->records.resize(records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            // The saved run keeps its own enemy lists: each is moved out before the record is
            // overwritten and put back afterwards. The live lists are copied only when a run is
            // stored for the first time.
            std::vector<std::pair<int, int>> kept = std::move(run->records[i].enemies);
            run->records[i] = records[i];
            run->records[i].enemies = std::move(kept);
            // The elements belong to the level in play and are recycled when it is left: a
            // saved run keeps no pointer that could outlive them.
            run->records[i].object = nullptr;
            run->records[i].target = nullptr;
        }
        return;
    }
    runs.push_back(MissionRun{name, markersCollected, cycles, dungeonLevel, currentIndex, records});
    for (MissionRecord& record : runs.back().records)
        record.object = record.target = nullptr;
}

// Returns the first run of that name, or null. The pointer goes into the run vector and ends with
// its next reallocation.
MissionRun* MissionManager::findMission(const std::string& name)
{
    for (MissionRun& run : runs)
        if (run.fileName == name)
            return &run;
    return nullptr;
}

const MissionRun* MissionManager::findMission(const std::string& name) const
{
    return const_cast<MissionManager*>(this)->findMission(name);
}

// Takes the progress of all runs from the latest backup of the current slot. Every check comes
// before the first write, so a backup that does not fit leaves runs and live records as they were.
void MissionManager::restoreFromBackup()
{
    const BackupManager* backups = Singleton<BackupManager>::instance;
    if (!backups || !backups->enabled || backups->currentSlot < 0 || !backups->isSlotUsed(backups->currentSlot))
        return;
    const BackupRecord* backup = backups->getLatestBackup(backups->currentSlot);
    if (!backup)
        return;
    const std::vector<DataSet>& sets = backup->dataSets;
    // The data sets are matched to the runs by position: a backup with another number of sets
    // than there are runs belongs to other levels and changes nothing.
    if (sets.size() != runs.size())
    {
        logLine("The latest backup holds " + std::to_string(sets.size()) + " goal runs, the levels " +
                std::to_string(runs.size()) + ": the runs are not restored");
        return;
    }
    if (backup->CurrentDataSetIndex < 0 || static_cast<size_t>(backup->CurrentDataSetIndex) >= runs.size())
        return;
    // Equal numbers are not enough: the names must agree in the same order, since the sets are
    // applied by position below.
    for (size_t j = 0; j < runs.size(); ++j)
        if (runs[j].fileName != sets[j].GoalsFileName)
            return;
    fileName = sets[static_cast<size_t>(backup->CurrentDataSetIndex)].GoalsFileName;
    for (size_t j = 0; j < runs.size(); ++j)
    {
        MissionRun& run = runs[j];
        const DataSet& set = sets[j];
        int32_t k = set.CurrentGoalIndex;
        if (k < 0)
            k = 0;
        // An index past the end stands for a finished run: with 8 records a stored 8 becomes 7,
        // and that record is marked closed. A negative index has already become 0.
        if (!run.records.empty() && k >= static_cast<int32_t>(run.records.size()))
        {
            k = static_cast<int32_t>(run.records.size()) - 1;
            run.records[static_cast<size_t>(k)].status = 4;
        }
        run.currentIndex = run.records.empty() ? 0 : k;
        run.markersCollected = set.CurrentMarkersCollectedCounter;
        run.cycles = set.Cycles;
        run.dungeonLevel = set.DungeonLevel;
        // The run in play exists twice, as saved copy and as live state, so the restored values
        // must reach both.
        if (run.fileName == fileName)
        {
            // The saved copies hold no elements: the records keep those of the level in play.
            std::vector<MissionRecord> restored = run.records;
            for (size_t i = 0; i < restored.size() && i < records.size(); ++i)
            {
                restored[i].object = records[i].object;
                restored[i].target = records[i].target;
            }
            records = std::move(restored);
            markersCollected = run.markersCollected;
            cycles = run.cycles;
            dungeonLevel = run.dungeonLevel;
            currentIndex = run.currentIndex;
        }
    }
}

void MissionManager::onGateTravel(int areaIndex)
{
    MissionRecord* record = getCurrentRecord();
    // A record taken in the pass that takes the ship away (a marker that leads to another area)
    // would be closed by the next update, after the travel: closed here, its run counts as
    // finished when the travel stores it. Left open, the level's last goal was undone by the
    // restart below and the level never counted as flown.
    if (record && record->status == 3)
    {
        closeCurrent();
        record = getCurrentRecord();
    }
    // A finished run starts over for the next visit: first goal open, no markers, while the cycle
    // count stays. It is stored again at once so that the saved copy starts over too. In Limbus it
    // is left finished.
    if (record && isLastRecord() && record->isDone() && !currentAreaIsLimbus())
    {
        currentIndex = 0;
        markersCollected = 0;
        records.front().status = 0;
        storeRun();
        record = getCurrentRecord();
    }
    // An open goal goes back to 0, so the next update activates it again and looks for its boss or
    // places its item anew. Statuses 3 and 4 are left alone.
    if (record && record->status <= 2)
        record->status = 0;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    // Two conditions look at the level being left, the third at the area travelled to; any one of
    // them suppresses the backup.
    const bool skip = catalogue && (catalogue->isCurrentLevelOneiric() || catalogue->isCurrentLevelSecondary() ||
                                    catalogue->isAreaLimbus(areaIndex));
    if (!skip)
        if (BackupManager* backups = Singleton<BackupManager>::instance)
            backups->save(false);
}

void MissionManager::updateVolatileObjects()
{
    if (volatileObjects.empty())
        return;
    const AltarBackdrop* altar = Singleton<AltarBackdrop>::instance;
    const Ogre::Vector3 viewpoint = altar ? altar->getViewpoint() : Ogre::Vector3::ZERO;
    const ShrineManager* shrines = Singleton<ShrineManager>::instance;
    const bool shrineBusy = shrines && shrines->hasBusyCentrepiece();
    for (VolatileObject& entry : volatileObjects)
    {
        // While a shrine centrepiece is busy, entries of types 4000 to 4999 are frozen: neither
        // created, faded nor removed.
        if (entry.gone || (shrineBusy && entry.referenceType >= 4000 && entry.referenceType <= 4999))
            continue;
        const float d2 = entry.position.squaredDistance(viewpoint);
        const float r2 = entry.radius * entry.radius;
        // Distances stay squared, so no root is needed. Objects fade over the outer half of the
        // squared radius: with radius 1000 they are opaque within about 707 units, and at 800 the
        // alpha is 1 - (640000 - 500000) / 500000 = 0.72.
        const float h = r2 * 0.5f;
        if (r2 > d2)
        {
            if (!entry.object)
            {
                if (entry.gate)
                {
                    GateManager* gates = Singleton<GateManager>::instance;
                    Gate* gate = entry.gate;
                    // The link is remembered across reset() and put back afterwards, so the chain
                    // of gates does not depend on what the reset does to it.
                    Gate* next = gate->nextLinkedGate;
                    if (gates)
                        gates->getPool().activate(gate);
                    gate->reset(gate->getOwner(), &entry.position, &entry.orientation);
                    gate->nextLinkedGate = next;
                    entry.object = gate;
                }
                else
                    entry.object = createReferenceObject(entry.referenceType, entry.position, entry.orientation);
                // Starts invisible; the fade below sets the proper alpha in this same pass, so the
                // object does not pop up at full strength.
                if (entry.object)
                    entry.object->setAlpha(0.0f);
            }
            if (hasLife(entry.object))
            {
                if (d2 >= h)
                    entry.object->setAlpha(1.0f - (d2 - h) / (r2 - h));
                else if (entry.object->getAlphaValue() < 1.0f)
                {
                    Item* item = entry.object->asItem();
                    // Items inside the inner zone keep the alpha they have; it is not forced to 1
                    // here.
                    if (!item)
                        entry.object->setAlpha(1.0f);
                }
            }
        }
        else if (entry.object)
        {
            // Out of range, an object with life stays bound to its entry. The exception is a totem
            // no longer in the active pool: its pointer is dropped, so that a new one can be
            // created on the next approach.
            if (entry.object->getLife() > 0.0f)
            {
                Totem* totem = entry.object->asTotem();
                if (totem)
                {
                    const TotemManager* totems = Singleton<TotemManager>::instance;
                    bool listed = false;
                    if (totems)
                        for (const auto& active : totems->getPool().getActive())
                            listed = listed || active.object == totem;
                    if (!listed)
                        entry.object = nullptr;
                }
            }
            else if (entry.keep)
            {
                if (entry.object->getAlphaValue() > 0.0f)
                    entry.object->setAlpha(0.0f);
            }
            else
            {
                // A dead main hull retires the entry for good. If the hull still lives, only the
                // object goes and coming back into range creates another.
                if (!hasLife(entry.object))
                    entry.gone = 1;
                entry.object->vanishNow();
                entry.object = nullptr;
            }
        }
    }
}

// Gives the largest count found in a single run, not the sum: runs with 2 and 5 matches yield 5.
// Code 9001 counts all records whatever their notice, and without runs the result is 0.
int MissionManager::countGoalsWithEvent(int code) const
{
    size_t best = 0;
    for (const MissionRun& run : runs)
    {
        const size_t n = code == 9001 ? run.records.size()
                                      : static_cast<size_t>(std::count_if(
                                            run.records.begin(), run.records.end(),
                                            [code](const MissionRecord& record) { return record.goalNotice == code; }));
        best = std::max(best, n);
    }
    return static_cast<int>(best);
}

// Searches gate entries only and returns the entry's stored position, which is there even before
// the gate has been activated. Zero is returned when no entry matches.
Ogre::Vector3 MissionManager::findObjectPosition(const Element* object) const
{
    for (const VolatileObject& entry : volatileObjects)
        if (entry.gate && static_cast<const Element*>(entry.gate) == object)
            return entry.position;
    return Ogre::Vector3::ZERO;
}

Ogre::Vector3 MissionManager::getAverageGoalPosition(int32_t missionIndex) const
{
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    int n = 0;
    for (const MissionRecord& record : records)
        if (record.missionIndex == missionIndex)
        {
            sum += record.worldPosition;
            ++n;
        }
    // The count is tested first, so a mission index without records gives the zero vector instead
    // of a division by zero.
    return n ? sum / static_cast<float>(n) : Ogre::Vector3::ZERO;
}

// Moves the stored world positions along when the world is shifted. Local positions stay, as they
// are relative to an object where there is one.
void MissionManager::shiftPositions(const Ogre::Vector3& offset)
{
    for (MissionRecord& record : records)
        record.worldPosition += offset;
    for (VolatileObject& entry : volatileObjects)
        entry.position += offset;
}
