/*
 * Flies the test levels under their own start and colour rules, but borrows the story mode's end
 * rule. Backups go off in start and come back in the destructor, so the two calls must stay
 * paired.
 */
#include "Game/States/Play/Modes/TestLevelsGameMode.h"

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/Play/GameModeRules.h"
#include "Game/States/Play/Modes/StoryGameMode.h"
#include "Game/World/Landmarks/PlanetManager.h"

#include "GameEngine/Foundation/Singleton.h"

TestLevelsGameMode::TestLevelsGameMode()
{
    start();
}

TestLevelsGameMode::~TestLevelsGameMode()
{
    GameModeRules::turnBackupsOn();
}

void TestLevelsGameMode::start()
{
    GameModeRules::setModeKeepsBackups(false);
    GameModeRules::setArcadeRun(false);
    GameModeRules::turnBackupsOff();
    appendFadeIn(5.0f);
    runCommonStartSteps("..//XML//Levels//LevelsTest.xml");
}

void TestLevelsGameMode::placePlayerUnits()
{
    // The shared placement comes first and the colour is set on top of it, so the area's main
    // colour is the last one given to the player.
    PlayStateSceneHandler::placePlayerUnits();
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    const SessionManager* session = Singleton<SessionManager>::instance;
    if (catalogue && session)
        GameModeRules::setPlayerColour(session->player, catalogue->getCurrentMainColour());
}

void TestLevelsGameMode::loadPlanets()
{
    if (PlanetManager* planets = Singleton<PlanetManager>::instance)
        planets->readPlanets("..//XML//Planets//SolarSystemPlanets.xml");
}

void TestLevelsGameMode::update()
{
    PlayStateSceneHandler::update();
    if (!GameModeRules::isSubState(5))
        return;
    if (!runEnded)
    {
        // The flag belongs to this object, so each run applies the end rule once, while the
        // request below is repeated until the state changes.
        StoryGameMode::endRun();
        runEnded = true;
    }
    GameModeRules::requestState(GameModeRules::stageSelectState);
}

void TestLevelsGameMode::onBack()
{
    GameModeRules::leaveTo(GameModeRules::testLevelsBackState);
}
