#pragma once
// Keeps the computer's ships coming around the player. Once a second it decides which enemies
// to bring in: in the level mode it spends a budget that grows with the player's score on random
// entries of the unit manager's spawn table; in the other modes it keeps the enemy quotas of the
// current mission record present near the player. Other parts of the game ask it for units
// through spawn requests, which it serves every logic step. It never creates units: it takes
// free units of the wanted type from its player's pool, places them scattered around the point
// and marks them as its own; their return reports back through onUnitRemoved. Logic thread only.

#include <OgreVector.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Element;
class Player;
class Unit;

// A queued request: units of one type that it still has to provide, and where.
struct SpawnRequest
{
    int count = 0;       // units this request still has to provide
    int unitType = 0;
    float scatter = 0.0f;  // half-size of the cube around the position each unit lands in
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Element* element = nullptr;  // while set, the request lives only as long as it has life
};

// What the budget spawner may buy.
struct SpawnCandidate
{
    int unitType = 0;
    int amount = 0;  // the spawn table's amount
    float unitValue = 0.0f;  // the cost of one unit
};

class PopulationController
{
public:
    static constexpr int typeCount = 100;  // unit types 0 to 99 are counted
    static constexpr float decisionSeconds = 1.0f;
    static constexpr float maximumScatter = 1000.0f;
    static constexpr float spawnScatter = 100.0f;
    static constexpr float budgetShare = 0.75f;
    static constexpr int scoutType = 27;
    static constexpr int trialBossType = 25;

    PopulationController();
    ~PopulationController();
    PopulationController(const PopulationController&) = delete;
    PopulationController& operator=(const PopulationController&) = delete;

    // Once per logic step, first among the gameplay managers: the once-a-second decision, then
    // every queued request. Nothing happens while the controller has no player.
    void update();
    // Empties requests, counts, candidates and quotas and forgets the mission record; keeps the
    // players, the last decision time and the distances.
    void reset();
    // Queues count units of the type around the position (while element, when given, has
    // life), when the controller's player has such a unit live or free. Types outside 0 to 99
    // and counts below 1 are refused with a log line.
    void requestSpawn(int count, int unitType, const Ogre::Vector3& position, Element* element, float scatter);
    // The same, in the order the world elements pass it: scatter before the position.
    void requestSpawn(int count, int unitType, float scatter, const Ogre::Vector3& position, Element* element)
    {
        requestSpawn(count, unitType, position, element, scatter);
    }
    void requestSpawnFrom(int count, int unitType, float scatter, const Ogre::Vector3& position, Element* source)
    {
        requestSpawn(count, unitType, position, source, scatter);
    }
    // Where the quota spawner brings a mission record's enemies in for a ship at the position: a
    // quota reach along the way from the ship to the record's position (each unit lands within the
    // spawn scatter of it). The boss trial's boss comes into play there.
    static Ogre::Vector3 quotaSpawnPoint(const Ogre::Vector3& shipPosition, const Ogre::Vector3& recordPosition);
    // Appends the spawn table's entries that have an amount and a unit of positive value.
    void buildCandidates();
    // The floating-origin shift of the queued requests.
    void shiftOrigin(const Ogre::Vector3& offset);
    // A unit of the controller came into play for good (it finished materialising): its request
    // counts it off, or without one the quota of its type.
    void onUnitRemoved(Unit* unit, SpawnRequest* request);

    // The steps of update, for the game modes and the tests.
    // Brings count units of the type into play around point, less those already there (of the
    // request, or of the type without one).
    void spawnUnits(int count, int unitType, const Ogre::Vector3& point, float scatter, SpawnRequest* request);
    void spawnEnemies();
    void spawnMissionEnemies();
    void loadMissionQuotas();
    void clearQuotas();
    void spawnQuotaEnemies();

    // The players the controller spawns for; the first is the one whose pool it draws from. The
    // game modes append their computer players.
    std::vector<Player*>& getPlayers() { return players; }
    const std::vector<std::unique_ptr<SpawnRequest>>& getRequests() const { return requests; }
    const std::vector<SpawnCandidate>& getCandidates() const { return candidates; }
    std::map<int, int>& getQuotas() { return quotas; }
    int getPendingCount(int unitType) const { return inRange(unitType) ? pending[unitType] : 0; }
    int getRemovedCount(int unitType) const { return inRange(unitType) ? removed[unitType] : 0; }
    float getSpent() const { return spent; }
    void setSpent(float value) { spent = value; }
    int getRecordIndex() const { return recordIndex; }
    uint32_t getLastSpawnTime() const { return lastSpawnTime; }
    float getStartDistance() const { return startDistance; }
    float getReferenceSquaredDistance() const { return referenceSquaredDistance; }

    // The last ask, queued or not (for the showcase's read-out and the tests).
    int requestCount = 0;
    int lastCount = 0;
    int lastUnitType = 0;
    float lastValue = 0.0f;  // its scatter
    Ogre::Vector3 lastPosition = Ogre::Vector3::ZERO;
    Element* lastSource = nullptr;

private:
    static bool inRange(int unitType) { return unitType >= 0 && unitType < typeCount; }
    // The controller's player: the first of the list, null when it is empty.
    Player* ownPlayer() const { return players.empty() ? nullptr : players.front(); }
    // Whether the player's pool holds a free unit of the type.
    bool hasFreeUnit(const Player* player, int unitType) const;
    // The player unit's position and the unit direction from it to the goal position.
    bool shipBearing(Ogre::Vector3& position, Ogre::Vector3& towardsGoal) const;
    // Every unit that a request placed forgets it before the request is deleted: a unit still
    // materialising would otherwise report its arrival to a freed request, or to a new request
    // that happens to take the same address.
    void forgetRequest(const SpawnRequest* request);

    int recordIndex = -1;
    float startDistance = 0.0f;
    float referenceSquaredDistance = 0.0f;
    float spent = 0.0f;
    uint32_t lastSpawnTime = 0;
    std::vector<Player*> players;  // not owned
    std::vector<std::unique_ptr<SpawnRequest>> requests;
    std::array<int, typeCount> pending{};
    std::array<int, typeCount> removed{};
    // Types whose request found no unit in the pool, said once in the log.
    std::array<bool, typeCount> refusalLogged{};
    std::vector<SpawnCandidate> candidates;
    std::map<int, int> quotas;  // unit type -> amount; -1: as many as the spawn table allows
};
