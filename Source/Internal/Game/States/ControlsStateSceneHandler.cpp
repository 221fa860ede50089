#include "Game/States/ControlsStateSceneHandler.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"

ControlsStateSceneHandler::ControlsStateSceneHandler(bool pushedOver)
    : StandInStateSceneHandler(pushedOver ? GameState::controlsOverlay : GameState::controls, false, false, pushedOver)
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
