#include "Game/Units/Core/PopulationController.h"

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
