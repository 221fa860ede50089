/*
 * Plays the test levels' goals step by step from three keys, with the flight ship as the session's
 * player unit. On each pass update reads the keys, retries a start that was asked for too early,
 * runs the mission runner and then places the enemies of a goal that has become active. The goal
 * manager's mode decides what runs: 0 for the level's own goals, 1 for the light columns, whose
 * trail the camera then follows. Nearly all actions depend on started, which start sets once the
 * delay is over and the catalogue and goal manager exist. The camera's target points are saved on
 * entering the columns and put back on leaving them.
 */
#include "Game/States/Sandbox/LevelsScene.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/EventPresenter.h"
#include "Game/Rules/Area.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/LightColumns.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/SandboxKeys.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Items/Item.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/BlackHoleManager.h"
#include "Game/World/Landmarks/Gate.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"

#include <algorithm>
#include <cmath>

namespace
{
// OIS key codes of L, U and 6 (G is the weapons show's; C the pilot show's).
constexpr int keyCodes[3] = {0x26, 0x16, 0x07};

// Goal events that complete a goal the way its pick-up or its game event would.
bool isMarkerGoal(int notice)
{
    // For these events advance first brings the ship to the goal and sends the event on a later
    // press. Other events are sent at once.
    return notice == 2000 || notice == 3000 || notice == 2001 || notice == 2002;
}
}

LevelsScene::LevelsScene(CameraRig* rig, ModelObject* loopShip, UnitHuman* ship)
    : rig(rig), loopShip(loopShip), ship(ship), createdMs(GameClock::currentGameMs())
{
    // Managers that another show has already made are reused and not owned. The unit manager is
    // not made here, so placeEnemies has to check for it.
    owned.create<SessionManager>();
    owned.create<AreaCatalogue>();
    owned.create<GoalManager>();
    owned.create<EventPresenter>();
    owned.create<AltarBackdrop>();
    owned.create<ItemManager>();
    owned.create<TotemManager>();
    owned.create<GateManager>();
    owned.create<ShrineManager>();
    owned.create<BlockManager>();
    owned.create<KnockerManager>();
    owned.create<SpawnerManager>();
    owned.create<BlackHoleManager>();
    logLine("Levels sandbox: L starts the test levels' goals and plays them on, U takes a gate to another level, "
            "6 runs the light columns",
            3);
}

LevelsScene::~LevelsScene()
{
    // The camera was moved off the loop ship only by a completed start, so only then is it handed
    // back.
    if (started && rig && loopShip)
        rig->setTarget(loopShip, true);
    SessionManager* session = Singleton<SessionManager>::instance;
    // The pointer is cleared only while it still names this ship; a unit set by someone else
    // stays.
    if (session && ship && session->playerUnit == ship)
        session->playerUnit = nullptr;
    // The test area's ship lives in the unit manager's pool, which may go before the catalogue:
    // the area is dropped while the ship is still there (the catalogue's end would reset it).
    if (AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance; catalogue && started)
        catalogue->areas.clear();
    // This comes last because the steps above reach into singletons that may be among those
    // destroyed here.
    owned.destroyAll();
}

void LevelsScene::start()
{
    if (started)
        return;
    // The other shows lay out their areas and objects in their first seconds: the levels take
    // over after them.
    if (GameClock::currentGameMs() - createdMs < startDelayMs)
    {
        // The request is kept, and update calls start again on each pass. Made at 2000 ms and
        // asked at 7000 ms, the show is 5000 ms old, so it starts by itself at about 12000 ms.
        startPending = true;
        return;
    }
    // The request is dropped before the managers are checked, so if one of them is absent update
    // does not keep trying, and a new key press is needed.
    startPending = false;
    AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (!catalogue || !goals)
        return;
    started = true;
    if (SessionManager* session = Singleton<SessionManager>::instance; session && ship)
        session->playerUnit = ship;
    // The test area is area 0, as the gates of its goals files name it.
    catalogue->areas.clear();
    // The catalogue is loaded and the old goals are emptied before area 0, level 0 is entered.
    // Emptying them after setCurrent would wipe whatever entering the level had set up.
    catalogue->load(levelsPath);
    goals->reset();
    goals->missionManager.clear();
    goals->mode = 0;
    catalogue->setCurrent(0, 0);
    if (rig && ship)
        rig->setTarget(ship->getMainHull(), true);
    logLine("Levels sandbox: started, " + describe(), 3);
}

void LevelsScene::advance()
{
    // The first press is used up by the start, or by noting the request during the delay, and does
    // not play a goal.
    if (!started)
    {
        start();
        return;
    }
    GoalManager* goals = Singleton<GoalManager>::instance;
    // Leaving the columns also takes a whole press, and the current goal is not played on. The
    // mode goes back to 0 before the targets are refreshed, so the refresh already sees the
    // level's own goals as the ones in force.
    if (goals && goals->mode == 1)
    {
        // Back from the columns to the level's own goals.
        goals->mode = 0;
        aimCamera(false);
        goals->refreshTargets();
        logLine("Levels sandbox: back to the level's goals, " + describe(), 3);
        return;
    }
    MissionRecord* record = goals ? goals->missionManager.getCurrentRecord() : nullptr;
    if (!record)
        return;
    // The ship is set 30 above and 120 short of the goal along z, with no turn, so that it faces
    // the goal: for a goal at (0, 0, 1000) it stands at (0, 30, 880). The event waits for a later
    // press, when the status has moved on.
    if (record->status == 1 && isMarkerGoal(record->goalNotice) && ship)
    {
        // Arrival: the runner's next reach test places the goal's marker or block.
        ship->materialise(record->worldPosition + Ogre::Vector3(0.0f, 30.0f, -120.0f), Ogre::Quaternion::IDENTITY);
        logLine("Levels sandbox: the ship arrives at " + describe(), 3);
        return;
    }
    // Marker goals normally get here with status 2, after the arrival. Without a ship there is no
    // arrival, and they come here with status 1. Events 2000 and 3000 also have an item to remove,
    // of kind 0 and kind 1, and it vanishes before the event goes out.
    if (record->status == 1 || record->status == 2)
    {
        // The pick-up: the marker's own event, or the event the goal waits for.
        if (record->goalNotice == 2000 || record->goalNotice == 3000)
            if (ItemManager* items = Singleton<ItemManager>::instance)
                if (Item* marker = items->findNearestItem(record->goalNotice == 2000 ? 0 : 1))
                    marker->vanish(0.0f);
        goals->onEvent(record->goalNotice);
        logLine("Levels sandbox: goal event " + std::to_string(record->goalNotice) + " sent, " + describe(), 3);
    }
}

bool LevelsScene::travel()
{
    GateManager* gates = Singleton<GateManager>::instance;
    if (!started || !gates || !ship)
        return false;
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const Area* area = catalogue ? catalogue->getCurrentArea() : nullptr;
    for (const auto& entry : gates->getPool().getActive())
    {
        Gate* gate = entry.object->asGate();
        // Gates that lead nowhere else, or back to the level being played, are skipped. With no
        // current area the second test is left out and the first gate leading elsewhere is taken.
        if (!gate || !gate->leadsElsewhere() || (area && gate->levelIndex == area->currentLevel))
            continue;
        gates->travel(ship, gate);
        // The next level's goal may have the same index as the last one, so the mark is cleared to
        // let its enemies come. Returning right after the trip also ends the walk over the gate
        // pool, whose contents the level change may replace.
        enemiesPlacedFor = -1;
        logLine("Levels sandbox: through a gate, " + describe(), 3);
        return true;
    }
    return false;
}

void LevelsScene::runColumns()
{
    // During the start delay this only notes the request, and the check below returns. The columns
    // then need another press once the show has started.
    if (!started)
        start();
    GoalManager* goals = Singleton<GoalManager>::instance;
    LightColumns* columns = goals ? goals->lightColumns : nullptr;
    if (!started || !columns)
        return;
    // The camera points are saved only on the change into mode 1. Saving them again on later
    // presses would store the trail's look point, and the original aim would be lost.
    if (goals->mode != 1)
    {
        // The level mode: a restarted trail is laid ahead of the ship at the next update.
        goals->mode = 1;
        aimCamera(true);
        overviewShown = false;
        if (ship)
        {
            Ogre::Vector3 position;
            Ogre::Quaternion orientation;
            ship->getPosition(position);
            ship->getOrientation(orientation);
            // This stands in until the trail has points: a spot 3000 ahead of the ship along its
            // own z axis.
            trailLookPoint = position + orientation * Ogre::Vector3(0.0f, 0.0f, 3000.0f);
        }
        columns->reset();
        columns->setActive(false);
        logLine("Levels sandbox: the light columns start ahead of the ship", 3);
        return;
    }
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!items || !ship || columns->columnPoints.empty())
        return;
    // The bonus of the current column: the one nearest its point that is still to be taken.
    const size_t k = static_cast<size_t>(std::max(columns->currentIndex, 0));
    // The index is held within the trail at both ends: a negative one counts as 0, and with 17
    // points an index of 17 reads point 16. The check for an empty trail above keeps size() - 1
    // from wrapping round.
    const Ogre::Vector3& point = columns->columnPoints[std::min(k, columns->columnPoints.size() - 1)];
    Item* bonus = nullptr;
    float best = 0.0f;
    for (const auto& entry : items->getPool().getActive())
    {
        Item* item = entry.typeId == LightColumns::bonusItemKind && entry.object ? entry.object->asItem() : nullptr;
        if (!item || item->isCollected())
            continue;
        Ogre::Vector3 at;
        const float d = item->getPosition(at).squaredDistance(point);
        // The first candidate is taken whatever its distance, so the starting value of best plays
        // no part. Squared distances order the items just as true distances would.
        if (!bonus || d < best)
        {
            bonus = item;
            best = d;
        }
    }
    if (!bonus)
        return;
    // The wait is checked before anything moves, so a press that comes too early leaves the ship,
    // the camera and the bonus as they were.
    if (!goals->isColumnTimeout())
    {
        logLine("Levels sandbox: the bonus cannot be taken yet (2 s after the last one)", 3);
        return;
    }
    // The ship arrives just before the bonus, facing along the trail, and takes it as its
    // contact would.
    Ogre::Vector3 at;
    bonus->getPosition(at);
    // The direction runs from this column to the next. The last column has no next one, so the z
    // axis serves instead and the vector is never zero for want of a point.
    Ogre::Vector3 along = k + 1 < columns->columnPoints.size() ? columns->columnPoints[k + 1] - columns->columnPoints[k]
                                                               : Ogre::Vector3::UNIT_Z;
    along.normalise();
    const Ogre::Quaternion facing = Ogre::Vector3::UNIT_Z.getRotationTo(along);
    // The ship flies in a lane beside the trail, so that the camera behind it sees the column
    // it takes, and the trail beyond, off to the side.
    Ogre::Vector3 side = along.crossProduct(Ogre::Vector3::UNIT_Y);
    // A trail running straight up or down is parallel to the y axis, which makes the cross product
    // vanish. Normalising that would give no usable direction, so the x axis is used.
    if (side.squaredLength() < 1e-6f)
        side = Ogre::Vector3::UNIT_X;
    side.normalise();
    // With the trail along +z, side is -x, so a bonus at (0, 0, 1000) puts the ship at (-300, 350,
    // 400): beside the trail, above it and 600 short of the bonus.
    const Ogre::Vector3 lane = at + side * 300.0f + Ogre::Vector3::UNIT_Y * 350.0f - along * 600.0f;
    ship->materialise(lane, facing);
    overviewShown = true;
    // The camera looks two columns on, or at the last one near the end: with 17 points, index 15
    // gives 16 rather than 17.
    const size_t ahead = std::min(k + 2, columns->columnPoints.size() - 1);
    trailLookPoint = columns->columnPoints[ahead];
    // The mark makes the search above pass over this item on the next press, even if it is still
    // in the pool.
    bonus->setCollected(true);
    bonus->onCollected(ship, nullptr);
    bonus->afterCollected();
    logLine("Levels sandbox: the bonus of column " + std::to_string(columns->advancedCount + 1) + " taken, " +
                std::to_string(std::max(columns->pickUpsLeft - 1, 0)) + " more to the trial boss",
            3);
}

void LevelsScene::lookAlongTrail(const LightColumns& columns)
{
    // An empty cameraTargets means no aim has been saved. Turning the camera then would leave
    // aimCamera nothing to put back.
    if (!rig || cameraTargets.empty())
        return;
    // Before the first pick-up the camera looks down the trail from where the ship stands.
    if (columns.advancedCount == 0 && columns.columnPoints.size() > 3 && !overviewShown)
        trailLookPoint = columns.columnPoints[3];
    // Target point 1 is the one aimCamera saves, so no other point of a handler is touched. The
    // cast relies on each handler that has a target being an AdvancedCameraHandler.
    for (int index = 0; index < CameraRig::handlerCount; ++index)
        if (CameraHandler* handler = rig->getHandler(index); handler && !handler->isTargetless())
            static_cast<AdvancedCameraHandler*>(handler)->setTargetPosition(1, trailLookPoint);
}

void LevelsScene::aimCamera(bool atColumns)
{
    if (!rig)
        return;
    // One slot is kept per handler, including those without a target, so that a handler's index is
    // also its slot when the points are put back.
    if (atColumns)
        cameraTargets.assign(CameraRig::handlerCount, Ogre::Vector3::ZERO);
    for (int index = 0; index < CameraRig::handlerCount; ++index)
    {
        CameraHandler* handler = rig->getHandler(index);
        if (!handler || handler->isTargetless())
            continue;
        auto* advanced = static_cast<AdvancedCameraHandler*>(handler);
        const size_t slot = static_cast<size_t>(index);
        // The same loop saves and restores. The size check makes a restore without an earlier save
        // do nothing.
        if (atColumns)
            cameraTargets[slot] = advanced->getTargetPosition(1);
        else if (slot < cameraTargets.size())
            advanced->setTargetPosition(1, cameraTargets[slot]);
    }
    // Emptying the list also stops lookAlongTrail from turning the camera until the columns are
    // started again.
    if (!atColumns)
        cameraTargets.clear();
}

std::string LevelsScene::describe() const
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const Area* area = catalogue ? catalogue->getCurrentArea() : nullptr;
    // Absent parts show as -1 or are left out. A full text reads "level 0/1 goal 2 of 5 (event
    // 2000, status 1)": area 0, level 1, record index 2 of five records.
    std::string text = "level " + std::to_string(catalogue ? catalogue->currentArea : -1) + "/" +
                       std::to_string(area ? area->currentLevel : -1);
    if (!goals)
        return text;
    const MissionManager& missions = goals->missionManager;
    const MissionRecord* record = missions.getCurrentRecord();
    text += " goal " + std::to_string(missions.currentIndex) + " of " + std::to_string(missions.records.size());
    if (record)
        text += " (event " + std::to_string(record->goalNotice) + ", status " + std::to_string(record->status) + ")";
    return text;
}

void LevelsScene::placeEnemies()
{
    GoalManager* goals = Singleton<GoalManager>::instance;
    UnitManager* units = Singleton<UnitManager>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    const MissionRecord* record = goals ? goals->missionManager.getCurrentRecord() : nullptr;
    if (!record || record->status != 1 || !units)
        return;
    // This runs on every pass, so a goal's enemies must come only once. The index alone is not
    // enough, since goal 0 of one file and goal 0 of the next are different goals.
    if (enemiesPlacedFor == goals->missionManager.currentIndex && enemiesFile == goals->missionManager.fileName)
        return;
    // The goal is marked before any unit is made, so a unit that cannot be created is not tried
    // again on the next pass.
    enemiesPlacedFor = goals->missionManager.currentIndex;
    enemiesFile = goals->missionManager.fileName;
    int placed = 0;
    // A negative type places nothing. The placed count runs on across the types, so a second type
    // continues round the circle instead of starting on top of the first.
    for (const auto& [type, count] : record->enemies)
        for (int i = 0; i < count && type >= 0; ++i, ++placed)
        {
            // The step is a fifth of a full turn, or 72 degrees. Enemy 0 stands at (60, 0, 80)
            // from the goal and enemy 1 at about (18.5, 57.1, 80).
            const float angle = static_cast<float>(placed) * 1.2566371f;
            const Ogre::Vector3 at = record->worldPosition + Ogre::Vector3(60.0f * std::cos(angle),
                                                                           60.0f * std::sin(angle), 80.0f);
            if (UnitAI* unit = units->createUnit(type, session ? session->adversaryPlayer : nullptr, at,
                                                  Ogre::Quaternion::IDENTITY, 1.0f, false))
                unit->materialise(at, Ogre::Quaternion::IDENTITY);
        }
    if (placed)
        logLine("Levels sandbox: " + std::to_string(placed) + " enemies arrive at " + describe(), 3);
}

void LevelsScene::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && clock->renderStep)
        readKeys();
    // A waiting start is retried here on every pass, not only on render steps, and the rest of the
    // pass goes on at once if it succeeds.
    if (startPending)
        start();
    if (!started)
        return;
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return;
    // While the levels run, the flight ship is the player's unit the goals measure.
    if (SessionManager* session = Singleton<SessionManager>::instance; session && ship)
        session->playerUnit = ship;
    // The runner goes before placeEnemies, so that a goal it makes active gets its enemies in the
    // same pass.
    goals->missionManager.update();
    // The columns are updated before the camera is aimed, because that update lays the trail whose
    // points lookAlongTrail reads.
    if (goals->mode == 1 && goals->lightColumns)
    {
        goals->lightColumns->update();
        lookAlongTrail(*goals->lightColumns);
    }
    if (EventPresenter* presenter = Singleton<EventPresenter>::instance)
        presenter->update();
    placeEnemies();
}

void LevelsScene::readKeys()
{
    // The index is a key's position in keyCodes, so the branches must keep that order. The
    // keysDown array lives in the object so that key states carry over from one read to the next.
    SandboxKeys::read(keyCodes, keysDown, [this](size_t index) {
        if (index == 0)
            advance();
        else if (index == 1)
            travel();
        else
            runColumns();
    });
}
