#include "Game/Units/Core/PopulationController.h"

#include "Game/Units/Core/Unit.h"
#include "GameEngine/Managers/LogManager.h"

#include <string>

void PopulationController::requestSpawn(int count, int unitType, float value, const Ogre::Vector3& position, int extra)
{
    ++requestCount;
    lastCount = count;
    lastUnitType = unitType;
    lastValue = value;
    lastPosition = position;
    lastSource = nullptr;
    logLine("Population: spawn of " + std::to_string(count) + " units of type " + std::to_string(unitType) +
                ", value " + std::to_string(value) + " at (" + std::to_string(position.x) + ", " +
                std::to_string(position.y) + ", " + std::to_string(position.z) + "), extra " + std::to_string(extra),
            3);
}

void PopulationController::requestSpawnFrom(int count, int unitType, float value, const Ogre::Vector3& position,
                                            Element* source)
{
    requestSpawn(count, unitType, value, position, 0);
    lastSource = source;
}

SpawnRequest* PopulationController::addRequest(int unitType, int count)
{
    liveRequests.push_back(std::make_unique<SpawnRequest>(SpawnRequest{unitType, count}));
    return liveRequests.back().get();
}

void PopulationController::onUnitRemoved(Unit* unit, SpawnRequest* request)
{
    const int type = unit ? unit->getUnitType() : -1;
    if (request)
    {
        for (auto record = liveRequests.begin(); record != liveRequests.end(); ++record)
            if (record->get() == request)
            {
                --request->remaining;
                --liveCounts[type];
                ++removedCounts[type];
                if (request->remaining <= 0)
                    liveRequests.erase(record);
                return;
            }
        return;
    }
    const auto quota = quotas.find(type);
    if (quota == quotas.end() || quota->second <= 0)
        return;
    ++removedCounts[type];
    if (quota->second == 1)
        quotas.erase(quota);
    else
        --quota->second;
}
