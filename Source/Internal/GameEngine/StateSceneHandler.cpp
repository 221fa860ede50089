/*
 * Holds the default behaviour of the game-flow states: an input lock flag, the confirm sound and
 * the fade that starts an exit. The sound and graphics managers are looked up at each use and
 * skipped when absent.
 */
#include "GameEngine/StateSceneHandler.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Managers/SoundManager.h"

#include <OgreVector.h>

namespace
{
constexpr int confirmSoundId = 71;
constexpr int fadeToBlackKind = 3;
constexpr float exitFadeSeconds = 0.5f;
}

bool StateSceneHandler::isInputLocked() const
{
    return inputLocked;
}

void StateSceneHandler::lockInput()
{
    inputLocked = true;
}

void StateSceneHandler::beginExit()
{
    // The sound does not depend on screen effects being present.
    playConfirmSound();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->screenEffects)
    {
        // Clearing first makes a second call restart the fade instead of queueing another one.
        graphics->screenEffects->clearAll();
        graphics->screenEffects->startEffect(exitFadeSeconds, fadeToBlackKind, false);
    }
}

// A state that does not override this takes no action once the back fades have ended.
void StateSceneHandler::onBack()
{
}

bool StateSceneHandler::isPlayState() const
{
    return false;
}

void StateSceneHandler::playConfirmSound()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(confirmSoundId, Ogre::Vector3::ZERO, 1.0f);
}
