#include "Game/States/ShellStateSceneHandler.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"

ShellStateSceneHandler::ShellStateSceneHandler(int stateId, bool playState)
    : stateId(stateId), playState(playState)
{
}

ControlsStateSceneHandler::ControlsStateSceneHandler()
    : ShellStateSceneHandler(GameState::controls, false)
{
}

void ControlsStateSceneHandler::onBack()
{
    Game* game = Singleton<Game>::instance;
    if (!game)
        return;
    if (game->getHandlers().size() > 1)
        game->popState(); // deletes this handler: nothing may follow
    else
        game->requestedStateId = game->previousStateId;
}
