#pragma once
// The arcade mode (state 35): the default levels file played for score from a fresh run, with
// backups off. Every set-up step is the default one. When the run ends (sub-state 5) the score
// is tried against the ranking: a new entry goes to the signing screen (21), else to the stage
// select (36).

#include "Game/States/Play/PlayStateSceneHandler.h"

class ArcadeGameMode : public PlayStateSceneHandler
{
public:
    ArcadeGameMode();
    ~ArcadeGameMode() override;

    void update() override;

    void start() override;
    void startGoals() override { PlayStateSceneHandler::startGoals(); }
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override { PlayStateSceneHandler::placePlayerUnits(); }
    void startHud() override { PlayStateSceneHandler::startHud(); }
    void loadPlanets() override { PlayStateSceneHandler::loadPlanets(); }
    void buildSpaceBackdrop() override { PlayStateSceneHandler::buildSpaceBackdrop(); }
    void warmUpPools() override { warmUpPoolsFrom(WarmUpTable::Default); }

private:
    // The end-of-run rule ran: later passes only repeat its request.
    int endRequest = 0;
};
