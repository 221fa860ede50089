#include "Game/States/Play/Modes/ArcadeGameMode.h"

#include "Game/States/Play/GameModeRules.h"

ArcadeGameMode::ArcadeGameMode()
{
    start();
}

ArcadeGameMode::~ArcadeGameMode()
{
    GameModeRules::turnBackupsOn();
}

void ArcadeGameMode::start()
{
    GameModeRules::setModeKeepsBackups(false);
    GameModeRules::setArcadeRun(true);
    GameModeRules::startScoredRun();
    GameModeRules::turnBackupsOff();
    appendFadeIn(5.0f);
    runCommonStartSteps("..//XML//Levels//LevelsDefault.xml");
    GameModeRules::showTickerMessage();
}

void ArcadeGameMode::update()
{
    PlayStateSceneHandler::update();
    if (!GameModeRules::isSubState(5))
        return;
    // The rule moves the saved ship area and enters the score once; the request is repeated on
    // every pass until the state switch happens.
    if (endRequest == 0)
    {
        GameModeRules::applyStartAreaRule();
        endRequest = GameModeRules::rankingState();
    }
    GameModeRules::requestState(endRequest);
}
