#include "Game/Rules/SessionManager.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"

void SessionManager::endAttractLoop()
{
    attractLoop = false;
    if (musicMuted)
        return;
    // The music comes back: full music factor, and the playing music sounds scaled by it.
    if (SoundManager* sound = Singleton<SoundManager>::instance)
    {
        sound->setMusicFactor(1.0f);
        sound->scaleMusicVolumes();
    }
}

void SessionManager::clearPlayTimeFields()
{
    player = nullptr;
    adversary = nullptr;
    playerUnit = nullptr;
    secondPlayerUnit = nullptr;
    for (void*& reference : playTimeReferences)
        reference = nullptr;
    storedPosition = Ogre::Vector3::ZERO;
    playTimeFlag = false;
    playTimeList.clear();
}

std::string SessionManager::findColourName(const Ogre::ColourValue& colour) const
{
    for (const auto& entry : colourList)
        if (entry.first == colour)
            return entry.second;
    return std::string();
}
