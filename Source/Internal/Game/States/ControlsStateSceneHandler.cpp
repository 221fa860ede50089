#include "Game/States/ControlsStateSceneHandler.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"

#include <string>

namespace
{
constexpr float returnFadeSeconds = 0.5f;
}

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
    {
        // The exit fade left the screen black: the running state beneath comes back into view.
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        if (graphics && graphics->screenEffects)
            graphics->screenEffects->startEffect(returnFadeSeconds, ScreenEffects::FadeIn, false);
        logLine("Controls screen: back to state " + std::to_string(game->currentStateId), 2);
        game->popState(); // deletes this handler: nothing may follow
    }
    else
    {
        // Started as the first state there is nothing to return to: back ends the program.
        const int back = Game::isStartableState(game->previousStateId) ? game->previousStateId : GameState::quit;
        logLine("Controls screen: back to state " + std::to_string(back), 2);
        game->requestedStateId = back;
    }
}
