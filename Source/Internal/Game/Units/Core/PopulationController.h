#pragma once
// Keeps enemies coming. For now a logged shell of its requests, with the records a unit reports
// to when it was placed by the controller: the live spawn records, the quota map and the live
// and removed counts per unit type.

#include <OgreVector.h>

#include <list>
#include <map>
#include <memory>

class Element;
class Unit;

// A queued request of the population controller: units of a type still to be brought in.
struct SpawnRequest
{
    int unitType = 0;
    int remaining = 0;
};

class PopulationController
{
public:
    PopulationController() = default;

    // Asks for count units of the unit type near the position.
    void requestSpawn(int count, int unitType, float value, const Ogre::Vector3& position, int extra);
    // The same request made by an element (a spawner), which the request keeps as its source.
    void requestSpawnFrom(int count, int unitType, float value, const Ogre::Vector3& position, Element* source);

    // A placed unit of the controller made it into play: its request (or, without one, the
    // quota of its type) counts it.
    void onUnitRemoved(Unit* unit, SpawnRequest* request);
    // A live spawn record for type; the controller owns it.
    SpawnRequest* addRequest(int unitType, int count);

    int requestCount = 0;
    int lastCount = 0;
    int lastUnitType = 0;
    float lastValue = 0.0f;
    Ogre::Vector3 lastPosition = Ogre::Vector3::ZERO;
    Element* lastSource = nullptr;

    std::list<std::unique_ptr<SpawnRequest>> liveRequests;
    std::map<int, int> quotas;       // unit type -> remaining amount
    std::map<int, int> liveCounts;   // unit type -> units in play
    std::map<int, int> removedCounts; // unit type -> units counted off
};
