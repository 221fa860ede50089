#pragma once
// The test-levels mode (state 33): the test levels file flown with the player's own ship under
// the player's control, with backups off while it runs. The ship wears the area's main colour;
// the HUD starts without the start texts. Its run ends as a story run does, and its back action
// leaves for state 20.

#include "Game/States/Play/PlayStateSceneHandler.h"

class TestLevelsGameMode : public PlayStateSceneHandler
{
public:
    TestLevelsGameMode();
    ~TestLevelsGameMode() override;

    void update() override;
    void onBack() override;

    void start() override;
    void startGoals() override { PlayStateSceneHandler::startGoals(); }
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override;
    void startHud() override { startHudWith(false); }
    void loadPlanets() override;
    void buildSpaceBackdrop() override { PlayStateSceneHandler::buildSpaceBackdrop(); }
    void warmUpPools() override { warmUpPoolsFrom(WarmUpTable::Default); }

private:
    bool runEnded = false; // the story's end rule ran: later passes only repeat its request
};
