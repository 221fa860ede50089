// The goal manager's calls into its light columns.

#include "Game/Rules/GoalManager.h"

#include "Game/Rules/LightColumns.h"

void GoalManager::columnsSetActive(uint8_t pickUp)
{
    if (lightColumns)
        lightColumns->setActive(pickUp);
}

void GoalManager::columnsReset()
{
    if (lightColumns)
        lightColumns->reset();
}

Ogre::Vector3 GoalManager::columnsPoint() const
{
    return lightColumns ? lightColumns->currentColumnPoint : targetPosition;
}

Ogre::Vector3 GoalManager::columnsNextPoint() const
{
    if (!lightColumns)
        return targetPosition;
    const std::vector<Ogre::Vector3>& points = lightColumns->columnPoints;
    const size_t next = static_cast<size_t>(lightColumns->currentIndex) + 1;
    return next < points.size() ? points[next] : lightColumns->currentColumnPoint;
}

uint32_t GoalManager::columnsActivationStamp() const
{
    return lightColumns ? lightColumns->activationStamp : 0;
}

int64_t GoalManager::getColumnsAdvanced() const
{
    return lightColumns ? lightColumns->advancedCount : 0;
}
