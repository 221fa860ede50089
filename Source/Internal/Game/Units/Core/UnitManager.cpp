/*
 * Keeps the game's units in a row of element pools, numbered like the players, and answers
 * questions about them. The constructor reads the table linking unit files and types, then builds
 * the pools; clear drops them, after which lookups and loops over units find nothing. A call of
 * update runs the active units and recycles the finished ones, while updateFrame only refreshes
 * their visuals. The nearest queries share one filter for units, one for separately registered
 * target elements and one scoring rule. Camera framing reads the same active lists to place the
 * look points of the scene's rigs.
 */
#include "Game/Units/Core/UnitManager.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Modules/SectionWalk.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "GameEngine/Physics/Structure.h"
#include "GameEngine/Physics/VitalHull.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/SubEntitySet.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
// Null for an empty entry and for an element that is not a unit, so callers test the result once
// to cover both.
Unit* unitOf(const ElementPool::Entry& entry)
{
    return entry.object ? entry.object->asUnit() : nullptr;
}

// The nearest rule of the queries: a best score of 0 means none yet, so ties keep the earlier
// candidate and a candidate at score 0 gives way to any later one.
template <typename T>
void consider(T* candidate, float score, T*& best, float& bestScore)
{
    // Scores must not be negative, which squared distances never are. Scores 9, 4, 4 in that
    // order: the first is taken because none is held, the second beats it, and the third ties and
    // is dropped.
    if (bestScore == 0.0f || bestScore > score)
    {
        best = candidate;
        bestScore = score;
    }
}

// The registered target elements (not units) that a query of that team may answer: neither dead
// nor destroyed, and of no player of the team.
template <typename Visit>
void forEachStandingTarget(const std::vector<Element*>& targets, int team, Visit visit)
{
    // The visitor must not register or remove targets, because that would change the list under
    // this loop.
    for (Element* element : targets)
    {
        // An element without an owner belongs to no team, so it is offered to every team that
        // asks.
        const Player* owner = element->getOwner();
        if (element->isDead() || element->isDestroyed() || (owner && owner->getTeam() == team))
            continue;
        visit(element);
    }
}

// The rig's handler of that index when it is a framing (advanced) handler.
AdvancedCameraHandler* framingHandler(const CameraRig& rig, int index)
{
    // The cast gives null for a handler of another kind, so the result has to be tested before
    // use.
    return dynamic_cast<AdvancedCameraHandler*>(rig.getHandler(index));
}

// Appends the point while the list holds fewer than the handlers reserve.
void appendTrackPoint(AdvancedCameraHandler* handler, size_t list, const Ogre::Vector3& position)
{
    // A null handler is ignored here, so callers pass theirs on untested. Once the list is full,
    // further points are dropped and the earlier ones stay.
    if (handler && handler->getTrackPointCount(list) < AdvancedCameraHandler::reservedTrackPoints)
        handler->addTrackPoint(list, CameraTrackPoint{position, Ogre::Quaternion::IDENTITY});
}

// The object's world position and orientation; false without an object.
bool readPose(ModelObject* object, Ogre::Vector3& position, Ogre::Quaternion& orientation)
{
    // Without an object both outputs keep their old values, so they may be read only after a true
    // result.
    if (!object)
        return false;
    position = object->getWorldPosition();
    orientation = object->getWorldOrientation();
    return true;
}

// Whether the hull's body never deactivates (activation state 4).
bool isAlwaysActive(const Component* hull)
{
    // The const_cast is there only to call getBody on a const hull; the body is just read. No
    // hull, or a hull without a body, counts as not always active.
    const btRigidBody* body = hull ? const_cast<Component*>(hull)->getBody() : nullptr;
    return body && body->getActivationState() == DISABLE_DEACTIVATION;
}
}

UnitManager::UnitManager(const std::string& tablePath)
{
    // A unit is a dozen parts or more, and a screen shows dozens of units in a few colours: the
    // parts that are opaque and in their built colours draw through one material per colour.
    for (const char* material : {"VitalCore", "WhiteChrome", "AltarLight", "Crystal", "Propeller", "ruby", "VantoLink",
                                 "VantoLight", "VantoCapsule", "Compass", "MarbleEye", "FrameMain", "FrameAntagonist",
                                 "ignition", "FoePointer", "Projectile"})
        SubEntitySet::shareWhenOpaque(material);
    loadUnitTypes(tablePath);
    // Reserving first lets the pools be built in place, without the vector moving earlier ones as
    // it grows.
    pools.reserve(static_cast<size_t>(poolCount));
    for (int32_t index = 0; index < poolCount; ++index)
        pools.emplace_back(poolCapacity);
}

UnitManager::~UnitManager()
{
    // If clear has already run, there are no pools left and this call does nothing more.
    clear();
}

void UnitManager::loadUnitTypes(const std::string& path)
{
    // Emptied before the file is read, so a missing or wrong table leaves no file name known and
    // findUnitType answers -1 for all of them.
    fileToType.clear();
    XmlDocument document;
    XmlElement* root = XmlFile::loadRoot(&document, path, nullptr);
    if (!root || root->value() != "UNITS")
    {
        logLine("Unit manager: no unit-type table in \"" + path + "\"", 1);
        return;
    }
    XmlElement* entry = root->firstChildElement("UnitData");
    const int number = SectionWalk::checkedCount(root, entry, "entries", "UnitData");
    std::string name;
    // Two limits apply: the checked count and the end of the UnitData siblings, whichever comes
    // first.
    for (int index = 0; index < number && entry; ++index, entry = entry->nextSiblingElement("UnitData"))
    {
        int type = 0;
        entry->queryIntAttribute("UnitType", &type);
        entry->queryStringAttribute("UnitFileName", &name);
        if (type == -1)
        {
            // -1 is the pools' mark of the players' ships: a file listed under it would build
            // AI units that the pools hand out as ships.
            logFileLine(entry, "entry " + std::to_string(index) + " gives \"" + name +
                                   "\" the unit type -1, which is the players' ships; the entry is left out");
            continue;
        }
        // The first entry for a file name wins; a later one with the same name is passed over
        // whole, so it cannot add a type either.
        if (fileToType.count(name))
            continue;
        fileToType[name] = type;
        // Several files may share a type, and emplace keeps the first. With A and B both listed as
        // type 5, both names lead to 5, but type 5 leads back to A.
        typeToFile.emplace(type, name);
    }
}

void UnitManager::update()
{
    // A unit that reports itself finished is still kept active while it is materialising; it goes
    // back to the free list only when both conditions allow it.
    for (ElementPool& pool : pools)
        pool.stepAndRecycle([](Element* unit) { unit->update(); },
                            [](Element* unit) { return unit->isFinished() && !unit->isMaterialising(); });
}

void UnitManager::updateFrame()
{
    for (ElementPool& pool : pools)
        for (const ElementPool::Entry& entry : pool.getActive())
            entry.object->updateVisuals();
}

void UnitManager::clear()
{
    // Each pool is emptied before the vector drops it. Pointers obtained from poolOf are invalid
    // from here on.
    for (ElementPool& pool : pools)
        pool.clear();
    pools.clear();
}

void UnitManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // Moves active units only; those waiting in the free lists keep the position they had.
    for (ElementPool& pool : pools)
        for (const ElementPool::Entry& entry : pool.getActive())
            entry.object->translate(offset);
}

int UnitManager::findUnitType(const std::string& fileName) const
{
    // The -1 for an unlisted file is the same number that marks the players' ships, so a caller
    // cannot tell the two apart by the result.
    const auto found = fileToType.find(fileName);
    return found != fileToType.end() ? found->second : -1;
}

std::string UnitManager::findUnitFile(int type) const
{
    // An unlisted type gives an empty name rather than an error.
    const auto found = typeToFile.find(type);
    return found != typeToFile.end() ? found->second : std::string();
}

ElementPool* UnitManager::poolOf(const Player* player)
{
    // The index is checked for sign before the cast to size_t, which would turn a negative index
    // into a huge one. With no pools every index is out of range, so the result is null.
    if (!player || player->getIndex() < 0 || static_cast<size_t>(player->getIndex()) >= pools.size())
        return nullptr;
    return &pools[static_cast<size_t>(player->getIndex())];
}

const ElementPool* UnitManager::poolOf(const Player* player) const
{
    // Shares the checks of the other overload; the cast changes nothing, and the result is const
    // again.
    return const_cast<UnitManager*>(this)->poolOf(player);
}

bool UnitManager::searchesPool(size_t index, int team) const
{
    PlayerManager* players = Singleton<PlayerManager>::instance;
    if (!players)
        return false;
    const auto& list = players->getPool().getActive();
    // Here the pool number is used as a position in the player manager's active list, while poolOf
    // uses the player's own index. The two numberings must agree, or a query would judge a pool by
    // another player's team. Pools beyond the list are not searched.
    return index < list.size() && list[index].object && list[index].object->getTeam() != team;
}

Unit* UnitManager::findUnitOfType(int type) const
{
    // Takes the first match in pool order, then in active order. Life is not tested, so a unit at
    // life 0 can be returned.
    for (const ElementPool& pool : pools)
        for (const ElementPool::Entry& entry : pool.getActive())
            if (Unit* unit = unitOf(entry))
                if (unit->getUnitType() == type)
                    return unit;
    return nullptr;
}

template <typename Visit>
void UnitManager::forEachCandidateUnit(int team, bool armedOnly, Visit visit) const
{
    for (size_t index = 0; index < pools.size(); ++index)
    {
        if (!searchesPool(index, team))
            continue;
        for (const ElementPool::Entry& entry : pools[index].getActive())
        {
            Unit* unit = unitOf(entry);
            // The filter behind all the nearest queries: a unit must be targetable, have life left
            // and not be of type 9. A weapon is demanded only when armedOnly is set.
            if (!unit || !unit->isTargetable() || unit->getLife() == 0.0f || unit->getUnitType() == 9 ||
                (armedOnly && !unit->hasActiveWeapon()))
                continue;
            visit(unit);
        }
    }
}

Unit* UnitManager::findNearestUnit(int team, const Ogre::Vector3& point, bool armedOnly) const
{
    Unit* best = nullptr;
    float bestScore = 0.0f;
    forEachCandidateUnit(team, armedOnly, [&](Unit* unit) {
        Ogre::Vector3 position;
        unit->getPosition(position);
        // Squared distances sort in the same order as distances, so no root is needed.
        consider(unit, position.squaredDistance(point), best, bestScore);
    });
    return best;
}

template <typename Visit>
void UnitManager::forEachHullCandidate(int team, bool armedOnly, Visit visit) const
{
    forEachCandidateUnit(team, armedOnly, [&visit](Unit* unit) {
        // Chooses which hulls stand for the unit. With no vital hulls, or vitals on layer zero
        // only, all its hulls are candidates; otherwise only the vital hulls of its built
        // structure are, and a unit without such a structure offers none. Either way a hull must
        // have a body that never deactivates.
        if (unit->hasOnlyLayerZeroVitals() || !unit->hasVitalHulls())
        {
            for (int hull = 0; hull < unit->getHullCount(); ++hull)
                if (Component* candidate = unit->getHull(hull))
                    if (isAlwaysActive(candidate))
                        visit(candidate);
        }
        else if (Structure* structure = unit->builtStructure())
            for (Component* candidate : structure->getVitalHulls())
                if (isAlwaysActive(candidate))
                    visit(candidate);
    });
    // Registered target elements (not units) offer their main hull.
    forEachStandingTarget(targets, team, [&visit](Element* element) {
        // Stricter than the shared filter, which tests only the dead and destroyed flags: an
        // element at life 0 is left out here as well. The armedOnly flag has no effect on these
        // elements.
        if (element->getLife() == 0.0f)
            return;
        if (Component* hull = element->getMainHull())
            visit(hull);
    });
}

Component* UnitManager::findNearestTarget(int team, const Ogre::Vector3& point, bool armedOnly) const
{
    Component* best = nullptr;
    float bestScore = 0.0f;
    forEachHullCandidate(team, armedOnly, [&](Component* hull) {
        // Measured to each hull rather than to the unit, so a large unit can win through its
        // closest part.
        consider(hull, hull->getWorldPosition().squaredDistance(point), best, bestScore);
    });
    return best;
}

Component* UnitManager::findNearestTargetFrom(int team, const Ogre::Vector3& point, const Ogre::Vector3& direction,
                                              float maxAngle, bool armedOnly) const
{
    // Written as a negation so that a NaN angle is refused along with zero and negative ones.
    if (!(maxAngle > 0.0f))
        return nullptr;
    Component* best = nullptr;
    float bestScore = 0.0f;
    forEachHullCandidate(team, armedOnly, [&](Component* hull) {
        const Ogre::Vector3 offset = hull->getWorldPosition() - point;
        // In radians, as maxAngle must be. A hull exactly at the limit is still accepted.
        const float angle = direction.angleBetween(offset).valueRadians();
        if (angle > maxAngle)
            return;
        // Makes hulls off the axis count as farther away. At 0.1 radians the weight is 2, so a
        // hull 10 units away scores 100 * 4 = 400, the same as one 20 units away straight ahead.
        // The weight is squared because the distance is.
        const float weight = 10.0f * angle + 1.0f;
        consider(hull, offset.squaredLength() * weight * weight, best, bestScore);
    });
    return best;
}

Element* UnitManager::findNearestUnitElement(int team, const Ogre::Vector3& point) const
{
    Element* best = findNearestUnit(team, point, false);
    // Starts from the nearest unit's score so that the targets compete against it; at equal
    // distance the unit stays. Without a unit the 0 means none yet, and the first standing target
    // is taken.
    float bestScore = 0.0f;
    if (best)
    {
        Ogre::Vector3 position;
        best->getPosition(position);
        bestScore = position.squaredDistance(point);
    }
    forEachStandingTarget(targets, team, [&](Element* element) {
        Ogre::Vector3 position;
        element->getPosition(position);
        consider(element, position.squaredDistance(point), best, bestScore);
    });
    return best;
}

void UnitManager::collectUnits(std::vector<Unit*>& out) const
{
    // Adds to the list without emptying it, so results of earlier calls stay in front. Only
    // players whose getAdversary is 0 are covered, and of their units only those with a
    // controller.
    PlayerManager* players = Singleton<PlayerManager>::instance;
    if (!players)
        return;
    const auto& list = players->getPool().getActive();
    for (size_t index = 0; index < pools.size() && index < list.size(); ++index)
    {
        if (!list[index].object || list[index].object->getAdversary() != 0)
            continue;
        for (const ElementPool::Entry& entry : pools[index].getActive())
            if (Unit* unit = unitOf(entry))
                if (unit->getController())
                    out.push_back(unit);
    }
}

int UnitManager::countLivingUnitsOfType(const Player* player, int type) const
{
    int count = 0;
    if (const ElementPool* pool = poolOf(player))
        for (const ElementPool::Entry& entry : pool->getActive())
            if (Unit* unit = unitOf(entry))
                count += unit->getUnitType() == type && unit->getLife() != 0.0f;
    return count;
}

int UnitManager::countEnabledUnitsOfType(const Player* player, int type) const
{
    int count = 0;
    if (const ElementPool* pool = poolOf(player))
        for (const ElementPool::Entry& entry : pool->getActive())
            if (Unit* unit = unitOf(entry))
                count += unit->getUnitType() == type && unit->isMaterialising();
    return count;
}

int UnitManager::countUnitsOfType(const Player* player, int type) const
{
    int count = 0;
    if (const ElementPool* pool = poolOf(player))
        for (const ElementPool::Entry& entry : pool->getActive())
            if (Unit* unit = unitOf(entry))
                count += unit->getUnitType() == type && (unit->getLife() != 0.0f || unit->isMaterialising());
    return count;
}

int UnitManager::countUnitsOfRequest(const Player* player, const SpawnRequest* request) const
{
    int count = 0;
    if (const ElementPool* pool = poolOf(player))
        for (const ElementPool::Entry& entry : pool->getActive())
            if (Unit* unit = unitOf(entry))
                count += unit->isMaterialising() && unit->getPopulationRequest() == request;
    return count;
}

void UnitManager::removeUnitsOfRequest(const Player* player, const SpawnRequest* request)
{
    if (ElementPool* pool = poolOf(player))
        for (const ElementPool::Entry& entry : pool->getActive())
            if (Unit* unit = unitOf(entry))
                if (unit->isMaterialising() && unit->getPopulationRequest() == request)
                    unit->vanishNow();
}

float UnitManager::getUnitValue(int type) const
{
    // The value is read from an existing unit, free or active, so a type with no unit in the pools
    // gives 0. The first match answers for the whole type.
    for (const ElementPool& pool : pools)
        for (const std::vector<ElementPool::Entry>* list : {&pool.getFree(), &pool.getActive()})
            for (const ElementPool::Entry& entry : *list)
                if (const Unit* unit = unitOf(entry))
                    if (unit->getUnitType() == type)
                        return unit->getUnitValue();
    return 0.0f;
}

void UnitManager::recycleUnits()
{
    for (ElementPool& pool : pools)
        for (size_t index = pool.getActive().size(); index-- > 0;)
        {
            Element* unit = pool.getActive()[index].object;
            if (unit->asUnitHuman())
                continue;
            // The unit vanishes while it is still in the active list, before its entry is moved.
            unit->vanish(0.0f);
            pool.moveActiveToFree(index);
        }
}

void UnitManager::destroyUnitsExcept(const std::vector<int>* keptTypes)
{
    for (ElementPool& pool : pools)
        for (size_t index = pool.getActive().size(); index-- > 0;)
        {
            Unit* unit = unitOf(pool.getActive()[index]);
            // Units already at life 0 or dying are passed over, so their destruction is not
            // started a second time. Players' ships are spared whatever the list says.
            if (!unit || unit->asUnitHuman() || unit->getLife() == 0.0f || unit->isDying())
                continue;
            // A null list keeps nothing, the same as an empty one.
            if (keptTypes && std::find(keptTypes->begin(), keptTypes->end(), unit->getUnitType()) != keptTypes->end())
                continue;
            // The entry stays in the active list; update moves it once the unit is finished.
            unit->destroyAfter(0.0f);
        }
}

void UnitManager::notifyOwnedUnits()
{
    for (ElementPool& pool : pools)
        for (size_t index = pool.getActive().size(); index-- > 0;)
            if (UnitHuman* unit = pool.getActive()[index].object->asUnitHuman())
                unit->resetWeaponry();
}

void UnitManager::spawnLevelUnits()
{
    // The largest count any mission asks for, per type. Counts below 1 ask for nothing, and no
    // type places more units than a pool is meant to hold. Type -1, a unit the goals file names
    // that the type table does not list (its reader says so with the file), is the players'
    // ships: no enemy of it is placed or kept coming.
    std::map<int, int> needed;
    if (const GoalManager* goals = Singleton<GoalManager>::instance)
        for (const MissionRecord& record : goals->missionManager.records)
            for (const auto& enemy : record.enemies)
            {
                if (enemy.second < 1 || enemy.first == -1)
                    continue;
                int& count = needed[enemy.first];
                // Missions share units instead of adding up: if one asks for 3 of a type and
                // another for 5, the result is 5, not 8. A new map entry starts at 0, so the first
                // count always takes hold.
                count = std::max(count, std::min(enemy.second, static_cast<int>(poolCapacity)));
            }
    SessionManager* session = Singleton<SessionManager>::instance;
    Player* adversary = session ? session->adversaryPlayer : nullptr;
    const Ogre::Vector3 origin = Ogre::Vector3::ZERO;
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    for (const auto& [type, count] : needed)
    {
        int& amount = spawnTable[type];
        // Only ever raises the entry, so a larger amount already in the table survives.
        amount = std::max(amount, count);
        for (int index = 0; index < count; ++index)
            createUnit(type, adversary, origin, identity, 1.0f, true);
    }
    if (session && session->checkModeFlags())
    {
        spawnTable[16] = 1;
        // Placed on top of any units of type 16 that the missions asked for.
        createUnitType16(findUnitFile(16), adversary, origin, identity, 1.0f, true);
    }
    const GameClock* clock = Singleton<GameClock>::instance;
    if (session && session->inPlay && clock && (clock->season == 0 || clock->season == 2))
    {
        // Season 0 gives type 55 and season 2 type 58; the condition above lets no other season
        // through.
        const int type = clock->season == 0 ? 55 : 58;
        spawnTable[type] = 4;
        const std::string file = findUnitFile(type);
        for (int index = 0; index < 4; ++index)
            createUnitDefault(file, adversary, origin, identity, 1.0f, true);
    }
}

void UnitManager::updateCameraTracks(bool lookAhead)
{
    const GameClock* clock = Singleton<GameClock>::instance;
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // The tracks are fed only on a render step, so between those steps the rigs keep their last
    // points.
    if (!clock || !clock->renderStep || !graphics)
        return;
    if (const Scene* scene = graphics->getCurrentScene())
        for (CameraRig* rig : scene->cameraRigs)
            if (rig)
                feedCameraRig(*rig, lookAhead);
}

void UnitManager::feedCameraRig(CameraRig& rig, bool lookAhead) const
{
    AdvancedCameraHandler* rolling = framingHandler(rig, CameraRig::rolling);
    AdvancedCameraHandler* fixed = framingHandler(rig, CameraRig::fixed);
    AdvancedCameraHandler* spectator = framingHandler(rig, CameraRig::spectator);
    AdvancedCameraHandler* duo = framingHandler(rig, CameraRig::duo);
    AdvancedCameraHandler* active = framingHandler(rig, CameraRig::active);
    // Both lists are filled afresh below. Without clearing, old points would fill them up and
    // appendTrackPoint would then refuse the new ones.
    for (AdvancedCameraHandler* handler : {rolling, duo})
        if (handler)
            handler->clearTrackPoints();

    // The units' mean position, and the first unit of each of the two pools.
    Ogre::Vector3 sum = Ogre::Vector3::ZERO;
    int count = 0;
    std::vector<Ogre::Vector3> firsts;
    for (size_t index = 0; index < pools.size(); ++index)
    {
        const auto& list = pools[index].getActive();
        for (const ElementPool::Entry& entry : list)
        {
            Ogre::Vector3 position;
            entry.object->getPosition(position);
            sum += position;
            ++count;
        }
        // Only the first two pools supply a point, so the duo handler has at most two and firsts
        // holds two only when both pools have an active unit.
        if (index < 2 && !list.empty())
        {
            Ogre::Vector3 position;
            list.front().object->getPosition(position);
            appendTrackPoint(duo, 0, position);
            firsts.push_back(position);
        }
    }

    Ogre::Vector3 position;
    Ogre::Quaternion orientation;
    if (lookAhead && rolling && readPose(rolling->getTarget(0), position, orientation))
        rolling->setTargetPosition(1, position + 1000.0f * (orientation * Ogre::Vector3::UNIT_Z).normalisedCopy());
    if (lookAhead && active && readPose(active->getTarget(0), position, orientation))
        active->setTargetPosition(1, position + 1000.0f * active->getTargetPosition(0).normalisedCopy());

    // With two points this is the midpoint between the two units, with one it is that unit's
    // position.
    if (duo && !duo->trackLists[0].empty())
    {
        Ogre::Vector3 mean = Ogre::Vector3::ZERO;
        for (const CameraTrackPoint& point : duo->trackLists[0])
            mean += point.position;
        duo->setTargetPosition(0, mean / static_cast<float>(duo->trackLists[0].size()));
    }
    // Guards the division below. The clearing and the look-ahead targets above must come first,
    // since they are wanted even when no unit is active.
    if (count == 0)
        return;
    const Ogre::Vector3 mean = sum / static_cast<float>(count);
    const SessionManager* session = Singleton<SessionManager>::instance;
    // A released object stays the look point while the unit remembers it: the unit forgets it
    // once the rolling camera's track is done with it.
    const Unit* pilot = session ? session->playerUnit : nullptr;
    const Element* held = pilot ? pilot->getHeldObject() : nullptr;
    if (held)
    {
        Ogre::Vector3 heldPosition;
        held->getPosition(heldPosition);
        appendTrackPoint(rolling, 1, heldPosition);
    }
    else if (lookAhead)
        appendTrackPoint(rolling, 1, mean);
    else if (count > 1 && rolling)
        rolling->setTargetPosition(1, mean);
    if (fixed)
        fixed->setTargetPosition(1, mean);
    if (firsts.size() == 2)
    {
        if (spectator)
            spectator->setTargetPosition(1, firsts[1]);
        // The cross product with the up axis gives a horizontal direction at right angles to the
        // line between the two units. If they are 10 apart along X, the difference (10, 0, 0)
        // gives (0, 0, -10), and the target is (0, 0, -10000).
        if (duo)
            duo->setTargetPosition(1, 1000.0f * Ogre::Vector3::UNIT_Y.crossProduct(firsts[0] - firsts[1]));
    }
}

void UnitManager::addTarget(Element* element)
{
    // Null and repeated elements are ignored, so an element is visited once per query. The list
    // holds plain pointers that the queries follow, so an element must be removed before it is
    // deleted.
    if (element && std::find(targets.begin(), targets.end(), element) == targets.end())
        targets.push_back(element);
}

void UnitManager::removeTarget(Element* element)
{
    // Does nothing for an element that is not registered. The others keep their order, which
    // decides ties in the nearest queries.
    targets.erase(std::remove(targets.begin(), targets.end(), element), targets.end());
}
