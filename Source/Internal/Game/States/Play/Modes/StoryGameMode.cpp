/*
 * Plays the default levels with backups on and ends each run at the stage select. Construction
 * leads to start, which sets the run's rules before the level file is loaded. The end rule is a
 * static method because another mode calls it too, and it works on shared managers alone.
 */
#include "Game/States/Play/Modes/StoryGameMode.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/Units/Core/UnitManager.h"

#include "GameEngine/Foundation/Singleton.h"

StoryGameMode::StoryGameMode()
{
    start();
}

void StoryGameMode::start()
{
    GameModeRules::setModeKeepsBackups(true);
    GameModeRules::setArcadeRun(false);
    // Other modes switch backups off, so they are brought back here if one left them that way.
    GameModeRules::turnBackupsOnWhenOff();
    appendFadeIn(5.0f);
    runCommonStartSteps("..//XML//Levels//LevelsDefault.xml");
    GameModeRules::showTickerMessage();
}

void StoryGameMode::startHud()
{
    startHudWith(false);
    // The run's level, shown as the score manager shows a level reached.
    HudManager* hud = Singleton<HudManager>::instance;
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    if (!hud)
        return;
    HudManager::LevelRecord record;
    // Without a score manager the line shows level 1.
    record.level = score ? score->level : 1;
    record.secondsPerCharacter = 0.02f;
    record.displayTime = 20.0f;
    record.animated = true;
    record.fadeTime = 1.0f;
    hud->levelRecords.push_back(record);
}

void StoryGameMode::update()
{
    // The shared frame goes first; a sub-state 5 it sets is seen right below in the same pass.
    PlayStateSceneHandler::update();
    if (!GameModeRules::isSubState(5))
        return;
    // The start area is moved and the travel flag cleared once; the request is repeated on
    // every pass until the state switch happens.
    if (!runEnded)
    {
        endRun();
        runEnded = true;
    }
    GameModeRules::requestState(GameModeRules::stageSelectState);
}

void StoryGameMode::endRun()
{
    if (ScoreManager* score = Singleton<ScoreManager>::instance)
        score->loadCurrentTable();
    GameModeRules::applyStartAreaRule();
    SessionManager* session = Singleton<SessionManager>::instance;
    const UnitManager* units = Singleton<UnitManager>::instance;
    // The flag is cleared when at least one such unit is counted; with a count of 0, or without a
    // session or unit manager, it keeps its value.
    if (session && units && units->countUnitsOfType(session->adversaryPlayer, 16) != 0)
        session->travelFlag = false;
    GameModeRules::requestState(GameModeRules::stageSelectState);
}
