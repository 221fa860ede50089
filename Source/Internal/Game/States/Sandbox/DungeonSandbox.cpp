/*
 * Runs a dungeon show that rebuilds itself in a loop. The constructor creates the managers, enters
 * them in the drivers' tables and builds the pieces; update then feeds scaled render time to step,
 * which moves the sparks, pays souls, collects due keys and runs the timeline. Actions mostly fire
 * a spark and take effect only when it lands, through the function stored with the shot. Keys
 * created meanwhile are caught in pendingKeys and later counted for the vault. The last timeline
 * action calls build, which resets pieces and times.
 */
#include "Game/States/Sandbox/DungeonSandbox.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/LevelStructures/DropServices.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/LevelStructures/Knocker.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>

namespace
{
const Ogre::ColourValue shotColour(0.3f, 1.0f, 0.6f, 1.0f);
constexpr float keyCollectDelay = 2.0f;

// The source of the sandbox's shots: an element of no file that belongs to the human player.
class Gun : public Element
{
public:
    explicit Gun(Player* player) { owner = player; }
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 0; }
};

// Passes every request on to the managers and keeps the keys that come out, for the ship to
// collect.
class KeyCatcher : public DropServices
{
public:
    explicit KeyCatcher(std::vector<Element*>& keys) : keys(keys) {}
    Element* createItem(Player* owner, int kind, const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                        int index) override
    {
        // The base class does the creating, and its result is returned unchanged, null included;
        // only existing items of kind 13 are noted.
        Element* item = DropServices::createItem(owner, kind, position, orientation, index);
        if (item && kind == 13)
            keys.push_back(item);
        return item;
    }
    // Refers to the sandbox's own pendingKeys, so a caught key is visible there at once and the
    // list must outlive the catcher.
    std::vector<Element*>& keys;
};

// Gives the zero vector for a null element, so callers need no test of their own.
Ogre::Vector3 positionOf(const Element* element)
{
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    if (element)
        element->getPosition(position);
    return position;
}

// Looks only in the first "MISSION" and returns null if the root, the mission or the named block
// is missing. The result lies within the caller's document, which has to stay alive while it is
// used.
XmlElement* missionBlock(XmlDocument& document, const std::string& path, const char* name)
{
    XmlElement* root = XmlFile::loadRoot(&document, path, "MISSIONS");
    XmlElement* mission = root ? root->firstChildElement("MISSION") : nullptr;
    return mission ? mission->firstChildElement(name) : nullptr;
}
}

// One spark in flight. The start is fixed at firing, while the target's position is read anew on
// each step. The hit is a plain function pointer and can capture nothing, which is why the sandbox
// is handed to it.
struct DungeonSandbox::Shot
{
    std::unique_ptr<ModelObject> spark;
    Element* target;
    void (*hit)(DungeonSandbox&, Element*);
    Ogre::Vector3 from;
    float elapsed = 0.0f;
};

DungeonSandbox::DungeonSandbox(Element* ship, WorldDrivers& drivers, const std::string& goalsPath,
                               const Ogre::Vector3& place)
    : ship(ship), drivers(drivers), goalsPath(goalsPath), place(place)
{
    player = std::make_unique<HumanPlayer>("Dravik", 0, 0, 0, 0);
    gun = std::make_unique<Gun>(player.get());
    owned.create<SessionManager>();
    owned.create<AreaCatalogue>();
    owned.create<GoalManager>();
    owned.create<BackupManager>();
    owned.create<HudManager>();
    owned.create<GateManager>();
    owned.create<UnitManager>();
    owned.create<PopulationController>();
    SessionManager* session = Singleton<SessionManager>::instance;
    // A player that is already set stays; the flag lets the destructor clear only the one put in
    // here.
    if (!session->player)
    {
        session->player = player.get();
        sessionPlayerSet = true;
    }
    // The totem and knocker managers join the drivers' tables in the play state's order (totem,
    // item, spawner, knocker) unless something drives them already; the item and spawner
    // managers only when this sandbox made them (else their maker drives them).
    const bool madeItems = !Singleton<ItemManager>::instance;
    // Like the item test, this has to be taken before the create calls below, since afterwards an
    // instance exists in either case.
    const bool madeSpawners = !Singleton<SpawnerManager>::instance;
    // Braced initialisers are evaluated from left to right, so the managers are also created in
    // this order. The entries match those of joins by index.
    PooledElementManager* const joining[] = {owned.create<TotemManager>(), owned.create<ItemManager>(),
                                    owned.create<SpawnerManager>(), owned.create<KnockerManager>()};
    const bool joins[] = {true, madeItems, madeSpawners, true};
    for (size_t index = 0; index < 4; ++index)
    {
        PooledElementManager* manager = joining[index];
        if (joins[index] &&
            std::find(drivers.updateOrder.begin(), drivers.updateOrder.end(), manager) == drivers.updateOrder.end())
        {
            // Whatever is added here is also kept in registered, which the destructor uses to take
            // out exactly these entries and the shift step uses to move them.
            drivers.updateOrder.push_back(manager);
            drivers.clearOrder.push_back(manager);
            registered.push_back(manager);
        }
    }
    // The index of the step added next. The destructor erases by it, so the steps ahead of it must
    // keep their places while the sandbox lives.
    shiftStep = drivers.shiftSteps.size();
    drivers.shiftSteps.push_back([this](const Ogre::Vector3& offset) {
        // The managers this sandbox drives; the others shift with whoever drives them.
        for (PooledElementManager* manager : registered)
            manager->shiftOrigin(offset);
    });
    // Installed before build, so that item requests made through the service from the first build
    // on reach the catcher.
    keyCatcher = std::make_unique<KeyCatcher>(pendingKeys);
    DropServices::install(keyCatcher.get());
    build();
}

DungeonSandbox::~DungeonSandbox()
{
    // The sparks go first, while the elements they point to still exist.
    shots.clear();
    // The service is uninstalled before the catcher is freed, so that it is not left pointing at a
    // dead object.
    DropServices::install(nullptr);
    keyCatcher.reset();
    // The managers leave the drivers' tables before they go.
    auto mine = [this](PoolManager* manager) {
        return std::find(registered.begin(), registered.end(), manager) != registered.end();
    };
    drivers.updateOrder.erase(std::remove_if(drivers.updateOrder.begin(), drivers.updateOrder.end(), mine),
                              drivers.updateOrder.end());
    drivers.clearOrder.erase(std::remove_if(drivers.clearOrder.begin(), drivers.clearOrder.end(), mine),
                             drivers.clearOrder.end());
    // The step captures this sandbox, so it must not stay in the table after the sandbox is gone.
    if (shiftStep < drivers.shiftSteps.size())
        drivers.shiftSteps.erase(drivers.shiftSteps.begin() + static_cast<std::ptrdiff_t>(shiftStep));
    // Knockers are cleared before the totems, because their puzzles are looked up by totem.
    if (KnockerManager* knockers = Singleton<KnockerManager>::instance)
        knockers->clear();
    if (TotemManager* totems = Singleton<TotemManager>::instance)
        totems->clear();
    if (sessionPlayerSet)
        if (SessionManager* session = Singleton<SessionManager>::instance)
            session->player = nullptr;
    // Called explicitly at the end of the body, while the player and the gun, both members, are
    // still alive.
    owned.destroyAll();
}

void DungeonSandbox::build()
{
    TotemManager& totems = *Singleton<TotemManager>::instance;
    KnockerManager& knockers = *Singleton<KnockerManager>::instance;
    // The last show's pieces go; the dungeon's own stones go with its next build.
    for (Totem* old : {door, vault, soulsStone, guardian})
        if (old)
        {
            // The puzzles are removed while the stone they belong to is still there to identify
            // them. On the first build these pointers are null and the loop does nothing.
            knockers.removePuzzles(old);
            old->destroyAfter(0.0f);
        }
    for (Totem* key : keyStones)
        key->destroyAfter(0.0f);
    keyStones.clear();
    pendingKeys.clear();
    guardian = nullptr;
    ++builds;

    XmlDocument document;
    totems.readDungeons(missionBlock(document, goalsPath, "DUNGEONS"), place);
    totems.buildDungeon(0);

    const Ogre::Quaternion facing = Ogre::Quaternion::IDENTITY;
    const Ogre::Vector3 doorPlace = place + Ogre::Vector3(24.0f, 18.0f, 12.0f);
    // If no totem comes back, door is null and the show goes on: knockPuzzle then finds no puzzle
    // and fires nothing.
    door = totems.createTotem(113, doorPlace, facing);
    if (door)
    {
        door->materialise(doorPlace, facing);
        knockers.readPuzzles(missionBlock(document, goalsPath, "BUTTONS"), door, doorPlace, facing);
        if (const KnockerPuzzle* puzzle = knockers.findPuzzle(door))
            for (Knocker* knocker : puzzle->knockers)
                knocker->materialise(positionOf(knocker), facing);
    }
    const Ogre::Vector3 vaultPlace = place + Ogre::Vector3(60.0f, 0.0f, 0.0f);
    vault = totems.createTotem(112, vaultPlace, facing);
    if (vault)
    {
        vault->materialise(vaultPlace, facing);
        // The guardian's extra is taken by the ship each cycle, and a taken extra is never laid
        // again: the show puts its extras back before it reads them, or every later cycle would
        // have no guardian and no keys to break.
        forgetTakenExtras(missionBlock(document, goalsPath, "EXTRAS"));
        totems.readExtras(missionBlock(document, goalsPath, "EXTRAS"), vaultPlace, facing, 1.0f, vaultPlace, vault);
        // The order here gives breakKey its indices. With fewer than three pairs, the later key
        // actions simply do nothing.
        for (const auto& pair : totems.getKeyPairs())
            keyStones.push_back(pair.first);
        for (const ElementPool::Entry& entry : totems.getPool().getActive())
        {
            Totem* totem = static_cast<Totem*>(entry.object);
            // An index of zero or more marks a totem that guards an extra; if several do, the last
            // one met is kept.
            if (totem->getGuardedExtra() >= 0)
                guardian = totem;
        }
    }
    const Ogre::Vector3 soulsPlace = place + Ogre::Vector3(-12.0f, 18.0f, 12.0f);
    soulsStone = totems.createTotem(111, soulsPlace, facing);
    if (soulsStone)
        soulsStone->materialise(soulsPlace, facing);
    // The cycle's time starts again from zero, so every due time is reset with it. A negative
    // collectAt means that no collection is pending.
    seconds = 0.0f;
    event = 0;
    nextSoulShot = 2.0f;
    collectAt = -1.0f;
}

// Uses each extra's id as an index into the item manager's records and clears the collected mark
// there. Without an item manager or an extras block there is nothing to do.
void DungeonSandbox::forgetTakenExtras(XmlElement* extras)
{
    ItemManager* items = Singleton<ItemManager>::instance;
    if (!items || !extras)
        return;
    std::vector<ItemManager::ThisaurosRecord>& records = items->getThisaurosRecords();
    for (XmlElement* extra = extras->firstChildElement("Extra"); extra; extra = extra->nextSiblingElement("Extra"))
    {
        // Starts at -1, so an extra whose id is not filled in fails the range test below and
        // touches no record.
        int id = -1;
        extra->queryIntAttribute("ExtraID", &id);
        if (id >= 0 && id < static_cast<int>(records.size()))
            records[static_cast<size_t>(id)].collected = false;
    }
}

// Without a ship the shots start at a fixed offset from the dungeon: the default place (30, -7,
// 14) gives (40, -5, -6).
Ogre::Vector3 DungeonSandbox::shotStart() const
{
    if (!ship)
        return place + Ogre::Vector3(10.0f, 2.0f, -20.0f);
    return positionOf(ship);
}

// A null target is ignored, so callers may pass a stone that was never built.
void DungeonSandbox::fire(Element* target, void (*hit)(DungeonSandbox&, Element*))
{
    if (!target)
        return;
    auto shot = std::make_unique<Shot>();
    shot->from = shotStart();
    shot->spark = std::make_unique<ModelObject>("aspisspark0.mesh", Ogre::Vector3(2.0f), nullptr, shot->from,
                                                Ogre::Quaternion::IDENTITY);
    shot->spark->setAlpha(1.0f);
    shot->target = target;
    shot->hit = hit;
    shots.push_back(std::move(shot));
}

void DungeonSandbox::flyShots(float dt)
{
    // The index advances only past shots still in flight, since erasing a landed one moves the
    // next into its place.
    for (size_t index = 0; index < shots.size();)
    {
        Shot& shot = *shots[index];
        shot.elapsed += dt;
        // The share of the flight done: 0.1 of 0.4 seconds gives 0.25. The cap makes a long step
        // end exactly on the target instead of beyond it.
        const float t = std::min(shot.elapsed / shotSeconds, 1.0f);
        shot.spark->setNodePosition(shot.from + (positionOf(shot.target) - shot.from) * t);
        if (t < 1.0f)
        {
            ++index;
            continue;
        }
        // The spark lands: the hit, then the spark goes.
        ++shotsLanded;
        // The hit runs before the erase, because the function and its target are read from the
        // shot itself.
        shot.hit(*this, shot.target);
        shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void DungeonSandbox::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    // A time scale of 0 passes zero seconds, so the sparks and the timeline stand still.
    step(clock->renderStepSeconds * clock->timeScale);
}

void DungeonSandbox::step(float dt)
{
    seconds += dt;
    // Sparks move before new ones are fired, so a fresh spark first moves on the next step.
    flyShots(dt);
    if (soulsStone && seconds >= nextSoulShot && soulsStone->getSoulsRemaining() > 0)
    {
        // Advanced from the due time, not from now, so a late step does not shift the rhythm. At
        // most one soul shot leaves per step; one that is overdue follows on the next.
        nextSoulShot += soulShotInterval;
        // An unstoppable shot with charges left pays a soul in its colour.
        fire(soulsStone, [](DungeonSandbox& self, Element*) {
            if (self.soulsStone)
                self.soulsStone->consumeSoul(shotColour);
        });
    }
    if (collectAt >= 0.0f && seconds >= collectAt)
    {
        collectAt = -1.0f;
        collectKeys();
    }
    // The timeline: (second, action).
    struct Event
    {
        float at;
        int action;
    };
    // The times must ascend, since the loop below stops at the first event that is not yet due. A
    // long step runs all events it has passed, in order.
    static const Event timeline[] = {{3.0f, 0},  {5.0f, 1},  {7.0f, 2},  {8.0f, 3},  {9.0f, 4},
                                     {11.0f, 5}, {14.0f, 6}, {17.0f, 7}, {21.0f, 8}, {cycleSeconds, 9}};
    while (event < static_cast<int>(sizeof(timeline) / sizeof(timeline[0])) && seconds >= timeline[event].at)
    {
        // The index is raised before the action runs, because the last action calls build, which
        // sets it back to 0.
        const int action = timeline[event++].action;
        switch (action)
        {
        case 0:
            knockEntrance();
            break;
        case 1:
            knockPuzzle(2); // the wrong one first: the puzzle fails
            break;
        case 2:
        case 3:
        case 4:
            // Actions 2, 3 and 4 knock the knockers 0, 1 and 2, the order that follows the failed
            // attempt.
            knockPuzzle(action - 2);
            break;
        case 5:
        case 6:
        case 7:
            // Actions 5, 6 and 7 break the key stones 0, 1 and 2.
            breakKey(action - 5);
            break;
        case 8:
            breakGuardian();
            break;
        default:
            build();
            return;
        }
    }
}

// The effect of a landed spark. The part stays null for a target without vital hulls; the hit is
// applied all the same, but only a hit with a part is logged.
void DungeonSandbox::strike(DungeonSandbox& self, Element* target)
{
    // Knockers take no damage; stones are struck at their first vital core.
    btCollisionShape* part = nullptr;
    if (const Structure* hulls = target->builtStructure())
        if (!hulls->getVitalHulls().empty())
            part = hulls->getVitalHulls().front()->getShape();
    const float taken = target->applyHit(self.gun.get(), 1000.0f, part, &shotColour, 0);
    if (part)
        logLine("Dungeon sandbox: a stone struck at its core took " + std::to_string(taken), 3);
}

void DungeonSandbox::knockEntrance()
{
    TotemManager& totems = *Singleton<TotemManager>::instance;
    if (totems.getDungeonTotems().empty())
        return;
    // Only the first totem of the dungeon is asked for its puzzle, and only that puzzle's first
    // knocker is shot at.
    const KnockerPuzzle* puzzle = Singleton<KnockerManager>::instance->findPuzzle(totems.getDungeonTotems().front());
    if (puzzle && !puzzle->knockers.empty())
        fire(puzzle->knockers.front(),
             &DungeonSandbox::strike);
}

void DungeonSandbox::knockPuzzle(int index)
{
    const KnockerPuzzle* puzzle = door ? Singleton<KnockerManager>::instance->findPuzzle(door) : nullptr;
    if (puzzle && index < static_cast<int>(puzzle->knockers.size()))
        fire(puzzle->knockers[static_cast<size_t>(index)],
             &DungeonSandbox::strike);
}

void DungeonSandbox::breakKey(int index)
{
    if (index >= static_cast<int>(keyStones.size()))
        return;
    fire(keyStones[static_cast<size_t>(index)],
         &DungeonSandbox::strike);
    // One variable is enough for all keys: shots at 11, 14 and 17 seconds are collected at about
    // 13, 16 and 19, each before the next shot sets it again.
    collectAt = seconds + keyCollectDelay;
}

void DungeonSandbox::breakGuardian()
{
    fire(guardian,
         &DungeonSandbox::strike);
}

void DungeonSandbox::collectKeys()
{
    TotemManager& totems = *Singleton<TotemManager>::instance;
    for (Element* key : pendingKeys)
    {
        // The ship takes the key: it goes, and the vault counts it.
        totems.collectKey(key, vault);
        key->vanish(0.5f);
    }
    logLine("Dungeon sandbox: the ship collects " + std::to_string(pendingKeys.size()) + " key(s)", 3);
    // Emptied so that no key is counted twice and no pointer to a vanishing one is kept.
    pendingKeys.clear();
}
