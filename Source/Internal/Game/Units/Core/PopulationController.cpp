/*
 * Tops up enemies from the player's unit pool along two paths that both end in spawnUnits: queued
 * requests, which update serves on each call, and mission quotas, checked about once a second.
 * Purchases from the score budget go through the queue. A placed unit carries a pointer to its
 * request, or null for a quota, and onUnitRemoved uses it to count the arrival off the right list.
 * A request must be forgotten by its units before it is deleted, and pending has to follow its
 * count.
 */
#include "Game/Units/Core/PopulationController.h"

#include "Game/Rules/GoalManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/LogManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr size_t playerReserve = 2;
constexpr size_t requestReserve = 25;
constexpr size_t candidateReserve = 100;
constexpr float budgetReach = 1000.0f;    // budget spawns land this far towards the goal
constexpr float quotaReach = 2000.0f;     // quota spawns land this far towards the record
constexpr float refillSquared = 250000.0f;  // quotas refill only beyond 500 units
constexpr int goalPositionType = 4;       // placed at the goal itself
constexpr int levelSelectionState = 37;
constexpr int selectionState = 38;

// Types not brought back once one of them has been counted off: the bosses and the final boss.
bool isOnceOnly(int unitType)
{
    switch (unitType)
    {
    case 5: case 6: case 7: case 15: case 16: case 18: case 19: case 25:
        return true;
    default:
        return false;
    }
}

// Types that may bring seasonal companions.
bool bringsCompanions(int unitType)
{
    switch (unitType)
    {
    case 10: case 17: case 22: case 38: case 39: case 40:
        return true;
    default:
        return false;
    }
}

ElementPool* poolOf(UnitManager& units, const Player* player)
{
    // The player's index doubles as the position of its pool in the manager's list. The pointer
    // returned leads into that list, so it is fetched anew for each use and not kept.
    if (!player || player->getIndex() < 0 || static_cast<size_t>(player->getIndex()) >= units.getPools().size())
        return nullptr;
    return &units.getPools()[static_cast<size_t>(player->getIndex())];
}
}

PopulationController::PopulationController()
{
    players.reserve(playerReserve);
    requests.reserve(requestReserve);
    candidates.reserve(candidateReserve);
}

PopulationController::~PopulationController() = default;

void PopulationController::reset()
{
    // With no record index remembered, the next mission decision sees a changed record and loads
    // its quotas and distances afresh.
    recordIndex = -1;
    spent = 0.0f;
    // Units have to drop their pointers while the requests still exist, so this loop comes before
    // the clear.
    for (const auto& request : requests)
        forgetRequest(request.get());
    requests.clear();
    pending.fill(0);
    removed.fill(0);
    refusalLogged.fill(false);
    candidates.clear();
    quotas.clear();
}

void PopulationController::update()
{
    Player* own = ownPlayer();
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a player there is no pool to draw from.
    if (!own || !clock)
        return;
    const uint32_t now = clock->gameMs;
    if (static_cast<float>(now - lastSpawnTime) * 0.001f > decisionSeconds)
    {
        // The time is taken even in the two states that skip spawning, so a decision there uses up
        // its second like one elsewhere.
        lastSpawnTime = now;
        const Game* game = Singleton<Game>::instance;
        const int current = game ? game->currentStateId : 0;
        if (current != levelSelectionState && current != selectionState)
        {
            const GoalManager* goals = Singleton<GoalManager>::instance;
            // Without a goal manager this falls to the mission branch, which returns at once for
            // want of a record.
            if (goals && goals->mode == 1)
                spawnEnemies();
            else
                spawnMissionEnemies();
        }
    }

    UnitManager* units = Singleton<UnitManager>::instance;
    // The growth compounds to roughly 10 percent a second: with a step of 0.02 s the factor is
    // 1.002, and a scatter of 100 reaches the cap of 1000 after about 23 seconds.
    const float growth = 1.0f + 0.1f * clock->logicStepSeconds;
    // Serving a request may queue more (seasonal companions): walk by index, and hold each
    // request by its own pointer, which stays put while the list grows.
    for (size_t index = 0; index < requests.size();)
    {
        SpawnRequest* request = requests[index].get();
        // A request ends when it has provided its units or when its element has no life left; one
        // without an element ends only by its count.
        if (request->count == 0 || (request->element && request->element->getLife() == 0.0f))
        {
            // Both this call and forgetRequest work with the request's pointer, so the erase,
            // which deletes the request, comes last. The index stays put afterwards because the
            // next request has moved into this slot.
            if (units)
                units->removeUnitsOfRequest(own, request);
            // What the request still had to provide is no longer pending: a dropped request
            // that kept its count would block the budget from buying that type for good.
            if (inRange(request->unitType))
                pending[request->unitType] -= request->count;
            forgetRequest(request);
            requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        // The full count is passed on each step; spawnUnits takes off the units already out for
        // this request, so repeated calls fill gaps and do not pile up.
        spawnUnits(request->count, request->unitType, request->position, request->scatter, request);
        // Units that vanish before they made it come back over a wider space each time.
        request->scatter = std::min(request->scatter * growth, maximumScatter);
        ++index;
    }
}

void PopulationController::requestSpawn(int count, int unitType, const Ogre::Vector3& position, Element* element,
                                        float scatter)
{
    // The last ask is recorded before the checks, so refused requests show up here as well.
    ++requestCount;
    lastCount = count;
    lastUnitType = unitType;
    lastValue = scatter;
    lastPosition = position;
    lastSource = element;
    if (!inRange(unitType) || count < 1)
    {
        logLine("Population: request of " + std::to_string(count) + " units of type " + std::to_string(unitType) +
                    " refused (types 0 to 99, counts from 1)",
                2);
        return;
    }
    Player* own = ownPlayer();
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (!own || !units)
        return;
    // A type whose units are all in play still qualifies, since one may be free again by the time
    // the request is served.
    if (units->countUnitsOfType(own, unitType) <= 0 && !hasFreeUnit(own, unitType))
    {
        // The pool holds what the level's goals listed: a type they left out never comes.
        if (!refusalLogged[unitType])
            logLine("Population: no unit of type " + std::to_string(unitType) +
                        " in the pool; requests for it are not queued",
                    2);
        refusalLogged[unitType] = true;
        return;
    }
    auto request = std::make_unique<SpawnRequest>();
    request->count = count;
    request->unitType = unitType;
    request->scatter = scatter;
    request->position = position;
    request->element = element;
    requests.push_back(std::move(request));
    // Raised here by the whole count, then lowered one by one in onUnitRemoved or by the remainder
    // when update drops the request.
    pending[unitType] += count;
}

bool PopulationController::hasFreeUnit(const Player* player, int unitType) const
{
    UnitManager* units = Singleton<UnitManager>::instance;
    const ElementPool* pool = units ? poolOf(*units, player) : nullptr;
    if (!pool)
        return false;
    for (const ElementPool::Entry& entry : pool->getFree())
        if (entry.typeId == unitType)
            return true;
    return false;
}

void PopulationController::spawnUnits(int count, int unitType, const Ogre::Vector3& point, float scatter,
                                      SpawnRequest* request)
{
    Player* own = ownPlayer();
    UnitManager* units = Singleton<UnitManager>::instance;
    ElementPool* pool = units ? poolOf(*units, own) : nullptr;
    if (!pool)
        return;
    // A request counts only its own units, so two requests for one type are both served in full;
    // without a request, units of the type count whoever asked for them.
    const int present = request ? units->countUnitsOfRequest(own, request) : units->countUnitsOfType(own, unitType);
    const int wanted = count - present;
    RandomGenerator& random = RandomGenerator::shared();
    int placed = 0;
    // With a count of 5 and 3 present, 2 are wanted. A negative number places nothing, and a pool
    // that runs dry ends the loop early, leaving the rest to a later call.
    for (int index = 0; index < wanted; ++index)
    {
        Element* element = pool->acquire(unitType);
        Unit* unit = element ? element->asUnit() : nullptr;
        if (!unit)
            break;
        Ogre::Vector3 offset;
        offset.z = random.uniform(-scatter, scatter);
        offset.y = random.uniform(-scatter, scatter);
        offset.x = random.uniform(-scatter, scatter);
        const Ogre::Quaternion orientation = random.randomOrientation();
        unit->materialise(point + offset, orientation);
        // This pointer is what onUnitRemoved later receives and what forgetRequest searches for;
        // null makes the arrival count against the type's quota.
        unit->setPopulationSpawn(1, request);
        ++placed;
    }
    if (placed == 0)
        return;
    // The game clock on the line measures the time between placements in game time, which a
    // slow or busy machine stretches only in wall time.
    const GameClock* clock = Singleton<GameClock>::instance;
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), " at game clock %.2f s", clock ? clock->gameMs * 0.001 : 0.0);
    logLine("Population: " + std::to_string(placed) + (placed == 1 ? " unit" : " units") + " of type " +
                std::to_string(unitType) + " placed" + stamp,
            3);

    // Seasonal companions.
    const int season = clock ? clock->season : -1;
    const int companion = season == 0 ? 55 : (season == 2 ? 58 : -1);
    if (companion < 0)
        return;
    // One roll is made per placement, not per unit, and about 1 in 101 passes 1000. Of those, 70
    // percent bring one companion, 20 percent two and 10 percent three. Types 55 and 58 bring none
    // themselves, so this cannot chain.
    const float roll = random.uniform(0.0f, 1010.0f);
    if (roll > 1000.0f && bringsCompanions(unitType))
        requestSpawn(roll > 1009.0f ? 3 : (roll > 1007.0f ? 2 : 1), companion, point, nullptr, scatter);
}

bool PopulationController::shipBearing(Ogre::Vector3& position, Ogre::Vector3& towardsGoal) const
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    const Unit* ship = session ? session->playerUnit : nullptr;
    if (!ship)
        return false;
    ship->getPosition(position);
    const GoalManager* goals = Singleton<GoalManager>::instance;
    // Without a goal manager the direction is zero, and a spawn point built from it falls on the
    // ship itself.
    towardsGoal = goals ? (goals->getGoalPosition() - position).normalisedCopy() : Ogre::Vector3::ZERO;
    return true;
}

void PopulationController::spawnEnemies()
{
    Ogre::Vector3 position;
    Ogre::Vector3 towardsGoal;
    if (!shipBearing(position, towardsGoal))
        return;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const uint64_t columns = goals ? static_cast<uint64_t>(goals->getColumnsAdvanced()) : 0;
    if (static_cast<uint32_t>(columns) == 0)
    {
        // Before the first column a scout leads the way, until one has made it into play.
        if (removed[scoutType] > 0)
            return;
        requestSpawn(1, scoutType, position + budgetReach * towardsGoal, nullptr, spawnScatter);
        return;
    }
    Player* own = ownPlayer();
    const UnitManager* units = Singleton<UnitManager>::instance;
    // The budget rests while a trial boss is counted. The check for empty candidates also guards
    // the modulo below against a division by zero.
    if (!units || units->countUnitsOfType(own, trialBossType) != 0 || candidates.empty())
        return;
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    // With a score of 1000 and 300 spent, the budget is 450. At a unit value of 100 that affords
    // 4; if the table allows 3 and one is alive, 2 are bought and spent rises to 500.
    const double budget = budgetShare * static_cast<double>(score ? score->score : 0) - static_cast<double>(spent);
    const SpawnCandidate& candidate = candidates[RandomGenerator::shared().advance() % candidates.size()];
    // One pick a second: a budget short of it buys nothing, however cheap the others are.
    if (budget < static_cast<double>(candidate.unitValue))
        return;
    // Units still on order and units alive both use up the table's amount, so repeated picks of
    // one type cannot exceed it.
    const int remaining = candidate.amount - getPendingCount(candidate.unitType) -
                          units->countLivingUnitsOfType(own, candidate.unitType);
    if (remaining <= 0)
        return;
    const double affordable = std::floor(budget / static_cast<double>(candidate.unitValue));
    // Converting a double beyond the range of int is undefined, so a huge budget is capped before
    // the cast.
    const int bought = affordable >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(affordable);
    const int count = std::min({bought, candidate.amount, remaining});
    spent += static_cast<float>(count) * candidate.unitValue;
    requestSpawn(count, candidate.unitType, position + budgetReach * towardsGoal, nullptr, spawnScatter);
}

void PopulationController::buildCandidates()
{
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (!units)
        return;
    // Entries are appended to what is there, so calling this again without a reset lists each type
    // twice and doubles its chance of being picked.
    for (const auto& [type, amount] : units->getSpawnTable())
    {
        if (amount == 0)
            continue;
        if (!inRange(type))
        {
            logLine("Population: spawn table type " + std::to_string(type) + " left out (types 0 to 99)", 2);
            continue;
        }
        const float value = units->getUnitValue(type);
        if (value > 0.0f)
            candidates.push_back({type, amount, value});
    }
}

void PopulationController::spawnMissionEnemies()
{
    Ogre::Vector3 position;
    Ogre::Vector3 towardsGoal;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals || !shipBearing(position, towardsGoal))
        return;
    const MissionRecord* record = goals->missionManager.getCurrentRecord();
    // Without a current record there are no quotas to keep.
    if (!record)
        return;
    const float squared = position.squaredDistance(goals->getGoalPosition());
    const bool finished = goals->missionManager.isLastRecord() && (record->status == 3 || record->status == 4);
    if (!finished && goals->missionManager.currentIndex != recordIndex)
    {
        recordIndex = goals->missionManager.currentIndex;
        clearQuotas();
        loadMissionQuotas();
        // The start distance stays fixed for the whole record, while the reference moves closer
        // with each refill.
        startDistance = std::sqrt(squared);
        referenceSquaredDistance = squared;
    }
    // The quotas are refilled each time the squared distance to the goal halves.
    if (squared > refillSquared && squared < 0.5f * referenceSquaredDistance)
    {
        // The removed counts are kept here, unlike on a change of record, so once-only types
        // already counted off stay away after a refill.
        loadMissionQuotas();
        referenceSquaredDistance = squared;
    }
    const int notice = record->goalNotice;
    const float covered = 0.9f * startDistance;
    // Otherwise enemies wait until a tenth of the way is covered: from 4000 units, until the ship
    // is closer than 3600. The listed notices skip that wait.
    if (notice == 38 || (notice >= 1000 && notice <= 1004) || covered * covered > squared)
        spawnQuotaEnemies();
}

void PopulationController::loadMissionQuotas()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const MissionRecord* record = goals ? goals->missionManager.getCurrentRecord() : nullptr;
    if (!record)
        return;
    for (const auto& [type, count] : record->enemies)
    {
        if (count == 0)
            continue;
        if (!inRange(type))
        {
            logLine("Population: mission quota of type " + std::to_string(type) + " left out (types 0 to 99)", 2);
            continue;
        }
        // The amount is overwritten, not added: a quota of 5 counted down to 2 goes back to 5.
        quotas[type] = count;
    }
}

void PopulationController::clearQuotas()
{
    removed.fill(0);
    quotas.clear();
}

Ogre::Vector3 PopulationController::quotaSpawnPoint(const Ogre::Vector3& shipPosition,
                                                    const Ogre::Vector3& recordPosition)
{
    Ogre::Vector3 towardsRecord = recordPosition - shipPosition;
    const float length = towardsRecord.length();
    // A ship exactly at the record's position keeps a zero direction and gets its own position
    // back. The reach does not shrink with distance, so a record 500 units ahead puts the point
    // 1500 units beyond it.
    if (length > 0.0f)
        towardsRecord /= length;
    return shipPosition + quotaReach * towardsRecord;
}

void PopulationController::spawnQuotaEnemies()
{
    // Quotas are kept only with exactly one player in the list; once a game mode has appended
    // computer players, this does nothing.
    if (players.size() != 1)
        return;
    Ogre::Vector3 position;
    Ogre::Vector3 towardsGoal;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    const UnitManager* units = Singleton<UnitManager>::instance;
    const MissionRecord* record = goals ? goals->missionManager.getCurrentRecord() : nullptr;
    if (!record || !units || !shipBearing(position, towardsGoal))
        return;
    const Ogre::Vector3 ahead = quotaSpawnPoint(position, record->worldPosition);
    const std::map<int, int>& table = units->getSpawnTable();
    for (const auto& [type, amount] : quotas)
    {
        // The type indexes removed unchecked, so whoever fills the map through getQuotas must keep
        // to types 0 to 99.
        if (isOnceOnly(type) && removed[type] > 0)
            continue;
        const auto entry = table.find(type);
        const int allowed = entry == table.end() ? 0 : entry->second;
        // If the table allows 6, a quota of -1 gives 6, one of 4 gives 4 and one of 8 gives 6; a
        // type missing from the table gives 0 and is skipped.
        const int count = amount == -1 ? allowed : std::min(amount, allowed);
        if (count >= 1)
            spawnUnits(count, type, type == goalPositionType ? goals->getGoalPosition() : ahead, spawnScatter, nullptr);
    }
}

void PopulationController::forgetRequest(const SpawnRequest* request)
{
    UnitManager* units = Singleton<UnitManager>::instance;
    if (!units || !request)
        return;
    // Free units are searched too, since one that is back in the pool may still hold the pointer.
    for (const ElementPool& pool : units->getPools())
        for (const std::vector<ElementPool::Entry>* list : {&pool.getActive(), &pool.getFree()})
            for (const ElementPool::Entry& entry : *list)
                if (Unit* unit = entry.object ? entry.object->asUnit() : nullptr)
                    if (unit->getPopulationRequest() == request)
                        unit->setPopulationSpawn(0, nullptr);
}

void PopulationController::shiftOrigin(const Ogre::Vector3& offset)
{
    // Only queued positions are stored between steps; quota and budget points are worked out anew
    // from the ship, and the kept distances do not change with a shift.
    for (const auto& request : requests)
        request->position += offset;
}

void PopulationController::onUnitRemoved(Unit* unit, SpawnRequest* request)
{
    const int type = unit ? unit->getUnitType() : -1;
    if (!inRange(type))
        return;
    if (request)
    {
        // The pointer is compared by address before it is read, so a request no longer in the list
        // is ignored without being touched.
        const auto found = std::find_if(requests.begin(), requests.end(),
                                        [request](const std::unique_ptr<SpawnRequest>& held) { return held.get() == request; });
        if (found == requests.end())
            return;
        --request->count;
        --pending[type];
        // This counts arrivals in play, not losses; spawnEnemies reads it to stop sending scouts.
        ++removed[type];
        if (request->count <= 0)
        {
            forgetRequest(request);
            requests.erase(found);
        }
        return;
    }
    const auto quota = quotas.find(type);
    // A quota of -1 ends here and is never counted down, so it stays in force until the quotas are
    // cleared or reloaded.
    if (quota == quotas.end() || quota->second <= 0)
        return;
    ++removed[type];
    // A quota of 2 drops to 1 with the first arrival and leaves the map with the second; the type
    // then stays out until loadMissionQuotas enters it again.
    if (quota->second == 1)
        quotas.erase(quota);
    else
        --quota->second;
}
