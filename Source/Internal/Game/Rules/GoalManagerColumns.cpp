// The goal manager's calls into its light columns.

#include "Game/Rules/GoalManager.h"

#include "Game/Rules/LightColumns.h"

void GoalManager::columnsSetActive(uint8_t pickUp)
{
    if (lightColumns)
        lightColumns->setActive(pickUp != 0);
}

void GoalManager::columnsReset()
{
    if (lightColumns)
        lightColumns->reset();
}

// Without columns the guidance's own target stands in, so a caller gets a usable point either way.
Ogre::Vector3 GoalManager::columnsPoint() const
{
    return lightColumns ? lightColumns->currentColumnPoint : targetPosition;
}

Ogre::Vector3 GoalManager::columnsNextPoint() const
{
    // Mirrors the current column point through the boss spawn point: on an axis where they lie at
    // 10 and 30, the answer is 50.
    return lightColumns ? lightColumns->getBossSpawnPoint() * 2.0f - lightColumns->currentColumnPoint
                        : targetPosition;
}

uint32_t GoalManager::columnsActivationStamp() const
{
    return lightColumns ? lightColumns->activationStamp : 0;
}

int64_t GoalManager::getColumnsAdvanced() const
{
    return lightColumns ? static_cast<int64_t>(lightColumns->advancedCount) : 0;
}
