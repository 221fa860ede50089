#include "Game/Rules/GameRulesLayer.h"
#include "Game/States/Sandbox/SandboxStateSceneHandler.h"
#include "Game/States/StartOptions.h"
#include "Game/States/StateFactory.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "Platform/Audio/SoundEngine.h"
#include "Platform/Platform.h"
#include "Platform/ProcessSignals.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The environment is set while this is the only thread: the render thread reads it when it
    // opens the display, and a change made beside that read could move it away under the reader.
    Audio::prepareEnvironment();

    // "--state N" starts state N, "--front-end" the language screen or the splashes, "--sandbox
    // [NAME]" the showcase scenes; what cannot be taken is said on stderr at once and in the log
    // once it is open.
    const bool languageChosen =
        StartOptions::languageChosenIn(EngineLanguage::defaultSettingsPath, GameLanguage::defaultSettingsPath);
    const StartOptions options = StartOptions::parse(std::vector<std::string>(argv + 1, argv + argc),
                                                     SandboxStateSceneHandler::getSceneNames(), languageChosen);
    for (const std::string& problem : options.problems)
        std::cerr << problem << std::endl;
    setStartProblems(options.problems);
    Game::setStartStateId(options.stateId);
    if (options.sandbox)
        requestSandboxStart(options.sandboxScene);

    // The logic thread sleeps between its steps; it should get a core as soon as a step is due.
    Platform::raiseThreadPriority();
    Platform::askShortTimeSlices();
    Platform::installStopSignalHandlers();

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
