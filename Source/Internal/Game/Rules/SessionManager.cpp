#include "Game/Rules/SessionManager.h"

void SessionManager::endAttractLoop()
{
    // The music comes back with the sound manager's music channels once the menus use them.
    attractLoop = false;
}

void SessionManager::clearPlayTimeFields()
{
    player = nullptr;
    playerUnit = nullptr;
    for (void*& reference : playTimeReferences)
        reference = nullptr;
    storedPosition = Ogre::Vector3::ZERO;
    playTimeFlag = false;
    playTimeList.clear();
}
