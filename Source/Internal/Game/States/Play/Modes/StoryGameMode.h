#pragma once
// The story mode (state 29): the default levels file played on the save slots, with backups on.
// Its HUD starts without the start texts and with the run's level shown. A run that ends
// (sub-state 5) always goes to the stage select (36) and never enters a ranking; the test-levels
// mode ends the same way.

#include "Game/States/Play/PlayStateSceneHandler.h"

class StoryGameMode : public PlayStateSceneHandler
{
public:
    StoryGameMode();

    void update() override;

    void start() override;
    void startGoals() override { PlayStateSceneHandler::startGoals(); }
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override { PlayStateSceneHandler::placePlayerUnits(); }
    void startHud() override;
    void loadPlanets() override { PlayStateSceneHandler::loadPlanets(); }
    void buildSpaceBackdrop() override { PlayStateSceneHandler::buildSpaceBackdrop(); }
    void warmUpPools() override { warmUpPoolsFrom(WarmUpTable::Default); }

    // The story's end of a run (sub-state 5), shared with the test-levels mode: the ranking
    // table read, the start area taken from the catalogue, the travel flag cleared while the
    // adversary still has a unit of type 16, then the stage select (36).
    static void endRun();

private:
    bool runEnded = false; // endRun ran: later passes only repeat its request
};
