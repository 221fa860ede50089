/*
 * Sets up a duel between two human players in the shared play state. Its start runs the two-colour
 * start steps, among them the overrides here that make both players, send the versus goal event
 * and load the planets with the two start totems. Ships, screens and HUD are then given out per
 * player, the second side taking the session's second colour. The goal manager holds the start
 * positions and mission records that the placement reads, so the goals have to be loaded before
 * totems and ships are placed.
 */
#include "Game/States/Play/Modes/VersusGameMode.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/MissionManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/World/Landmarks/PlanetManager.h"
#include "Game/World/LevelStructures/TotemManager.h"

#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"

namespace
{
// The world position of mission record index, or the player start position (logged) when the
// goals file has fewer records.
Ogre::Vector3 recordPosition(const GoalManager& goals, size_t index)
{
    // An index at or past the end is answered with the start position, so a short goals file costs
    // a totem its place but does not stop the match.
    const std::vector<MissionRecord>& records = goals.missionManager.records;
    if (index < records.size())
        return records[index].worldPosition;
    logLine("Versus: the goals file has no mission record " + std::to_string(index) +
                " for a start totem; it stands at the player start position",
            1);
    return goals.playerStartPosition;
}
} // namespace

VersusGameMode::VersusGameMode()
{
    start();
}

void VersusGameMode::start()
{
    runTwoColourStartSteps({StartStep::CreatePlayers, StartStep::StartGoals, StartStep::LoadPlanets});
    SoundManager* sound = Singleton<SoundManager>::instance;
    // Two players share one set of speakers, so a sound placed relative to a single listener would
    // be wrong for one of them. The flag is touched only when the sound engine exists.
    if (sound && sound->getEngine())
        sound->positionalSounds = false;
    if (sound)
        sound->playMusic(1, true);
}

void VersusGameMode::startGoals()
{
    sendStartGoalEvent(3, &GoalManager::startVersus);
}

void VersusGameMode::sendSecondGoalEvent()
{
    sendStartGoalEvent(6, &GoalManager::onVersusStep);
}

void VersusGameMode::createPlayers()
{
    GameModeRules::addTwoColourPlayers(true);
}

void VersusGameMode::placePlayerUnits()
{
    // A first ship that could not be placed ends the method, so no second ship appears without an
    // opponent.
    if (!GameModeRules::placeFirstPlayerShip(&UnitManager::createVersusShip))
        return;
    SessionManager* session = Singleton<SessionManager>::instance;
    UnitManager* units = Singleton<UnitManager>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    GameModeRules::applyPlayerScreens(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f), 0.0f);
    // The player's colour is set before the ship is created, and the same order is kept for the
    // first player's colour and ship.
    GameModeRules::setPlayerColour(session->secondHumanPlayer, session->secondColour);
    session->secondPlayerUnit = units->createVersusShip(session->secondHumanPlayer, goals->secondPlayerStartPosition,
                                                        goals->startOrientation, goals->startDirection, "");
    GameModeRules::setPlayerColour(session->adversaryPlayer, session->secondColour);
}

void VersusGameMode::attachPlayersToScene()
{
    GameModeRules::attachPlayersInPlayerColour();
}

void VersusGameMode::startHud()
{
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->update();
    GameModeRules::giveBackdropRoundFrame();
    GameModeRules::setPlayerCameraView(GameModeRules::sessionCameraView());
    // Each half of the screen shows its own ship's armour and boost.
    const SessionManager* session = Singleton<SessionManager>::instance;
    // Each link from session to player to rig to mount may be missing; the HUD is then handed a
    // null anchor for the second ship.
    const HumanPlayer* second = session && session->secondHumanPlayer ? session->secondHumanPlayer->asHumanPlayer()
                                                                       : nullptr;
    const CameraRig* rig = second ? second->getCameraRig() : nullptr;
    // The axis node is counted from one and the anchors from zero, hence the minus one.
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->showShipStatusLines(rig && rig->mount ? rig->mount->anchors[HudManager::axisNode - 1] : nullptr);
}

void VersusGameMode::loadPlanets()
{
    if (PlanetManager* planets = Singleton<PlanetManager>::instance)
        planets->readPlanets("..//XML//Planets//SolarSystemPlanets.xml");
    Ogre::Vector3 first;
    Ogre::Vector3 second;
    // The random word is drawn before the managers are checked, so the shared generator advances
    // even when no totem is placed.
    startTotemOffsets(RandomGenerator::shared().advance(), first, second);
    TotemManager* totems = Singleton<TotemManager>::instance;
    const GoalManager* goals = Singleton<GoalManager>::instance;
    if (!totems || !goals)
        return;
    // The totems use mission records 1 and 2; record 0 is left out.
    totems->createTotem(startTotemKind, recordPosition(*goals, 1) + first, Ogre::Quaternion::IDENTITY);
    totems->createTotem(startTotemKind, recordPosition(*goals, 2) + second, Ogre::Quaternion::IDENTITY);
}

void VersusGameMode::startTotemOffsets(uint32_t word, Ogre::Vector3& first, Ogre::Vector3& second)
{
    const Ogre::Vector3 lift(0.0f, totemLift, 0.0f);
    // Word 6 ends in a 0 bit, so first becomes (0, 250, 0) and second stays zero; word 7 ends in a
    // 1 bit and gives the reverse. Exactly one of the two is lifted for every word.
    const bool liftSecond = (word & 1u) != 0;
    first = liftSecond ? Ogre::Vector3::ZERO : lift;
    second = liftSecond ? lift : Ogre::Vector3::ZERO;
}

void VersusGameMode::buildSpaceBackdrop()
{
    GameModeRules::buildBackdropInFirstColour();
}
