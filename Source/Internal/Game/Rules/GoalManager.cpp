#include "Game/Rules/GoalManager.h"

#include "Game/ShellLog.h"

Ogre::Vector3 GoalManager::getTargetPosition(Ogre::Vector3& out)
{
    out = targetPosition;
    logShellCall("Goal manager", "getTargetPosition() -> " + describe(out));
    return out;
}
