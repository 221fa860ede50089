/*
 * Sets up the boss trial by supplying its own pieces to the start steps of the base handler. The
 * constructor runs start(), which hands over to runTwoColourStartSteps and then starts the music,
 * while the overrides provide goals, players, ship, HUD and backdrop. The players must exist
 * before placePlayerUnits, because it gives the first one a ship and recolours the adversary.
 */
#include "Game/States/Play/Modes/BossTrialGameMode.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"

BossTrialGameMode::BossTrialGameMode()
{
    // A virtual call made during construction stops at the class being built, so a class derived
    // from this one would not have its own start() run here.
    start();
}

void BossTrialGameMode::start()
{
    runTwoColourStartSteps({StartStep::LoadPlanets, StartStep::CreatePlayers, StartStep::StartGoals});
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(1, true);
}

void BossTrialGameMode::startGoals()
{
    sendStartGoalEvent(2, &GoalManager::startBossTrial);
}

void BossTrialGameMode::sendSecondGoalEvent()
{
    sendStartGoalEvent(5, &GoalManager::onBossTrialStep);
}

void BossTrialGameMode::createPlayers()
{
    GameModeRules::addTwoColourPlayers(false);
}

void BossTrialGameMode::placePlayerUnits()
{
    if (!GameModeRules::placeFirstPlayerShip(&UnitManager::createPlayerShip))
        return;
    // Both pointers are used unchecked below: placeFirstPlayerShip reports false without a session
    // or a unit manager.
    SessionManager* session = Singleton<SessionManager>::instance;
    UnitManager* units = Singleton<UnitManager>::instance;
    // A new ship holds no armour; the trial gives it the same armour as every other mode's start,
    // or its first hit would end the run.
    prepareHumanUnits();
    GameModeRules::applyPlayerScreens(session->firstColour, 0.6f);
    GameModeRules::setPlayerColour(session->adversaryPlayer, session->secondColour);
    units->spawnLevelUnits();
}

void BossTrialGameMode::attachPlayersToScene()
{
    GameModeRules::attachPlayersInPlayerColour();
}

void BossTrialGameMode::startHud()
{
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->update();
    GameModeRules::setPlayerCameraView(GameModeRules::sessionCameraView());
}

void BossTrialGameMode::buildSpaceBackdrop()
{
    GameModeRules::buildBackdropInFirstColour();
}
