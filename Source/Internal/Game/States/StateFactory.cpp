#include "Game/States/StateFactory.h"

#include "Game/States/ShellStateSceneHandler.h"
#include "Game/States/Sandbox/SandboxStateSceneHandler.h"
#include "GameEngine/Game.h"

StateSceneHandler* createStateSceneHandler(int stateId)
{
    if (stateId < 1 || stateId > GameState::last || stateId == GameState::unused)
        return nullptr;
    if (stateId == GameState::controls || stateId == GameState::controlsOverlay)
        return new ControlsStateSceneHandler();
    if (stateId == GameState::testLevels)
        return new SandboxStateSceneHandler();
    const bool playState = stateId >= GameState::firstPlayState && stateId <= GameState::lastPlayState;
    return new ShellStateSceneHandler(stateId, playState);
}
