#include "Game/Rules/GoalManager.h"

#include "Game/ShellLog.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

#include <string>

Ogre::Vector3 GoalManager::getTargetPosition(Ogre::Vector3& out)
{
    out = targetPosition;
    logShellCall("Goal manager", "getTargetPosition() -> " + describe(out));
    return out;
}

void GoalManager::onEvent(int code)
{
    events.push_back(code);
    if (code == 43)
        ++event43Count;
    logShellCall("Goal manager", "onEvent(" + std::to_string(code) + ")");
}

bool GoalManager::isColumnTimeout() const
{
    return columnsReached == 0 || GameClock::currentGameMs() - columnTimerStart >= 2000;
}

void GoalManager::reachColumn()
{
    ++columnsReached;
    columnTimerStart = GameClock::currentGameMs();
}

void GoalManager::refreshTargets()
{
    ++targetRefreshes;
    logShellCall("Goal manager", "refreshTargets()");
}

void GoalManager::startBossFight(int unitType)
{
    bossFights.push_back(unitType);
    logShellCall("Goal manager", "startBossFight(" + std::to_string(unitType) + ")");
}

void MissionManager::advance()
{
    ++currentIndex;
    logShellCall("Mission manager", "advance() -> record " + std::to_string(currentIndex));
}

MissionGroup* MissionManager::findMission(const std::string& goalsFile)
{
    for (MissionGroup& group : groups)
        if (group.goalsFile == goalsFile)
            return &group;
    return nullptr;
}
