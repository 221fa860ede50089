/*
 * Plays one level for score and hands the result on. Construction runs the shared play-state setup
 * first and then this mode's start steps, which switch backups off and load the score-attack
 * levels. From then on each update runs the shared frame before it looks at the run's sub-state,
 * so an end reached in that frame is answered in the same pass.
 */
#include "Game/States/Play/Modes/ScoreAttackGameMode.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/Units/Core/PopulationController.h"

#include "GameEngine/Foundation/Singleton.h"

ScoreAttackGameMode::ScoreAttackGameMode()
{
    start();
}

ScoreAttackGameMode::~ScoreAttackGameMode()
{
    // Undoes the switch-off made in start, so that the state after this one has backups again.
    GameModeRules::turnBackupsOn();
}

void ScoreAttackGameMode::start()
{
    GameModeRules::setModeKeepsBackups(false);
    GameModeRules::setArcadeRun(false);
    GameModeRules::startScoredRun();
    GameModeRules::turnBackupsOff();
    appendFadeIn(4.0f);
    runCommonStartSteps("..//XML//Levels//LevelsScoreAttack.xml", [] {
        GameModeRules::trace("buildCandidates");
        // Without a population controller the step is still traced but builds nothing.
        if (PopulationController* population = Singleton<PopulationController>::instance)
            population->buildCandidates();
    });
}

void ScoreAttackGameMode::startGoals()
{
    sendStartGoalEvent(1, &GoalManager::startLevel);
}

void ScoreAttackGameMode::placePlayerUnits()
{
    placePlayerUnitAtStart();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (catalogue && session)
        GameModeRules::setPlayerColour(session->player, catalogue->getCurrentMainColour());
    prepareHumanUnits();
    if (catalogue && session)
        GameModeRules::setPlayerColour(session->adversaryPlayer, catalogue->getCurrentColour());
}

void ScoreAttackGameMode::update()
{
    PlayStateSceneHandler::update();
    if (!GameModeRules::isSubState(5))
        return;
    // A non-zero answer is kept, so the ranking is not entered again on later passes; while the
    // answer is 0 it is asked for anew.
    if (endRequest == 0)
        endRequest = GameModeRules::rankingState();
    GameModeRules::requestState(endRequest);
}

void ScoreAttackGameMode::onBack()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    // A missing session counts as no story, so the second home state is taken.
    const bool story = session && session->storyFlag;
    GameModeRules::leaveTo(story ? GameModeRules::homeState() : GameModeRules::secondHomeState());
}
