#include "Game/Rules/GameRulesLayer.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "Platform/Platform.h"

#include <exception>
#include <iostream>
#include <string>

int main()
{
    Platform::raiseThreadPriority();

    GameRulesLayer gameRules;
    Game::setGameLayer(&gameRules);

    std::string failure;
    try
    {
        Singleton<Game>::create();
        Game* game = Singleton<Game>::instance;
        if (game->hasStartUpFailed())
            failure = game->getStartUpFailure();
        else
            game->run();
        Singleton<Game>::destroy();
    }
    catch (const std::exception& exception)
    {
        failure = exception.what();
    }

    Game::setGameLayer(nullptr);
    if (!failure.empty())
    {
        std::cerr << "The game could not start: " << failure << " (see Log.txt and ogre.log)" << std::endl;
        return 1;
    }
    return 0;
}
