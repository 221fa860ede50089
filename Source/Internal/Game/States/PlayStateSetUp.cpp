// The start sequence and the default set-up steps of the play states.
#include "Game/States/PlayStateSceneHandler.h"

void PlayStateSceneHandler::startGoals()
{
}

void PlayStateSceneHandler::sendSecondGoalEvent()
{
}

void PlayStateSceneHandler::attachPlayersToScene()
{
}

void PlayStateSceneHandler::placeGlyphSprite()
{
}

void PlayStateSceneHandler::createPlayers()
{
}

void PlayStateSceneHandler::placePlayerUnits()
{
}

// Picks the true case of startHudWith(), which has an empty body here, so the pair does nothing on
// its own.
void PlayStateSceneHandler::startHud()
{
    startHudWith(true);
}

void PlayStateSceneHandler::loadPlanets()
{
}

void PlayStateSceneHandler::buildSpaceBackdrop()
{
}

// Picks the Base table and leaves the filling to warmUpPoolsFrom(). That default ignores its
// table, so no pool is warmed up by these two bodies alone.
void PlayStateSceneHandler::warmUpPools()
{
    warmUpPoolsFrom(WarmUpTable::Base);
}

void PlayStateSceneHandler::warmUpPoolsFrom(WarmUpTable)
{
}

void PlayStateSceneHandler::appendFadeIn(float)
{
}

void PlayStateSceneHandler::runCommonStartSteps(const std::string&)
{
}

void PlayStateSceneHandler::completeWaitingRecord(int)
{
}

void PlayStateSceneHandler::placePlayerUnitAtStart()
{
}

void PlayStateSceneHandler::prepareHumanUnits()
{
}

void PlayStateSceneHandler::startHudWith(bool)
{
}
