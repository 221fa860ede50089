#include "Game/Rules/GameRulesLayer.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "Platform/Platform.h"

#include <exception>
#include <iostream>
#include <string>

int main()
{
    Platform::raiseThreadPriority();

    // Only the parts whose materials are named "Projectile..." take a projectile's colour.
    registerProjectileName("Projectile");
    GameRulesLayer gameRules;
    Game::setGameLayer(&gameRules);

    // The game catches what OGRE throws at start-up, in a pass and on the render thread, and
    // keeps the reason; whatever else escapes still goes through the ordered shutdown.
    std::string failure;
    try
    {
        Singleton<Game>::create();
        Game* game = Singleton<Game>::instance;
        if (!game->hasStartUpFailed())
            game->run();
        failure = game->getFailure();
    }
    catch (const std::exception& exception)
    {
        failure = exception.what();
    }
    if (Singleton<Game>::instance)
        Singleton<Game>::destroy();

    Game::setGameLayer(nullptr);
    if (!failure.empty())
    {
        std::cerr << "The game stopped: " << failure << " (see Log.txt and ogre.log)" << std::endl;
        return 1;
    }
    return 0;
}
