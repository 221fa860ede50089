#include "Game/Rules/GoalManager.h"

#include "Game/ShellLog.h"

#include <string>

Ogre::Vector3 GoalManager::getTargetPosition(Ogre::Vector3& out)
{
    out = targetPosition;
    logShellCall("Goal manager", "getTargetPosition() -> " + describe(out));
    return out;
}

void GoalManager::onEvent(int code)
{
    receivedEvents.push_back(code);
    logShellCall("Goal manager", "onEvent(" + std::to_string(code) + ")");
}
