/*
 * Starts the boss trial: a human player against an adversary, with the goal manager's trial
 * handlers driving it. Construction hands an ordered list of steps to the shared start routine,
 * and most of the other methods supply this mode's own part of a step. They pass their results on
 * through the session singleton: the players are stored there first, then read again when their
 * colours are set and the player's ship is made.
 */
#include "Game/States/BossTrialGameMode.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/GameModeRules.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"

BossTrialGameMode::BossTrialGameMode()
{
    // Any virtual call made from here reaches this class's version at most, because a subclass
    // would not be constructed yet.
    start();
}

void BossTrialGameMode::start()
{
    GameModeRules::setModeKeepsBackups(false);
    appendFadeIn(3.0f);
    GameModeRules::stopRigUpdates();
    GameModeRules::applySessionMarkerColours();
    // The order carries dependencies: placing the units reads the players that CreatePlayers
    // stored in the session, and the start position and headings held by the goal manager.
    runStartSteps({StartStep::LoadPlanets, StartStep::CreatePlayers, StartStep::StartGoals,
                   StartStep::SendSecondGoalEvent, StartStep::PlacePlayerUnits, StartStep::WarmUpPools,
                   StartStep::AttachPlayersToScene, StartStep::BuildHud, StartStep::PlaceGlyphSprite,
                   StartStep::StartHud, StartStep::BuildSpaceBackdrop, StartStep::RecentreWorld,
                   StartStep::ResetClock});
    // Without a sound manager the mode starts all the same, without music.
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
    SessionManager* session = Singleton<SessionManager>::instance;
    if (!session)
        return;
    // Both pointers go into the session because placePlayerUnits takes them from there.
    session->player = GameModeRules::addHumanPlayer("Dravik", 0, 0, 0, session->firstColour);
    session->adversaryPlayer = GameModeRules::addAdversary("Enigma", 1, 1, session->secondColour);
}

void BossTrialGameMode::placePlayerUnits()
{
    SessionManager* session = Singleton<SessionManager>::instance;
    UnitManager* units = Singleton<UnitManager>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    // All three are needed. If one is missing, no ship is made, no armour given and no level unit
    // spawned.
    if (!session || !units || !goals)
        return;
    GameModeRules::setPlayerColour(session->player, session->firstColour);
    session->playerUnit = units->createPlayerShip(session->player, goals->playerStartPosition, goals->startOrientation,
                                                  goals->startDirection, "");
    // A new ship holds no armour; the trial gives it the same armour as every other mode's start,
    // or its first hit would end the run.
    prepareHumanUnits();
    GameModeRules::applyPlayerScreens(session->firstColour, 0.6f);
    GameModeRules::setPlayerColour(session->adversaryPlayer, session->secondColour);
    // Runs once both players have their colours and the human's ship exists.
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
    // Set whether or not there is a backdrop to update.
    GameModeRules::setPlayerCameraView(GameModeRules::sessionCameraView());
}

void BossTrialGameMode::buildSpaceBackdrop()
{
    GameModeRules::buildBackdropInFirstColour();
}
