#pragma once
// The score-attack mode (state 34): a level of the score-attack levels file played for score in
// the level goal mode, with the light columns and the enemy population spending a score budget.
// Backups are off while it runs. When the run ends (sub-state 5) a score that enters the ranking
// goes to the signing screen (21), else to the stage select (36); its back action returns to the
// home state of the chosen game (story: 6, else 9).

#include "Game/States/Play/PlayStateSceneHandler.h"

class ScoreAttackGameMode : public PlayStateSceneHandler
{
public:
    ScoreAttackGameMode();
    ~ScoreAttackGameMode() override;

    void update() override;
    void onBack() override;

    void buildHud() override { buildHudWith(HudLayout::ScoreAttack); }
    void start() override;
    void startGoals() override;
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override;
    void startHud() override { startHudWith(false); }
    void loadPlanets() override {}
    void buildSpaceBackdrop() override { PlayStateSceneHandler::buildSpaceBackdrop(); }
    void warmUpPools() override { warmUpPoolsFrom(WarmUpTable::ScoreAttack); }

private:
    int endRequest = 0; // the ranking was tried: later passes only repeat its answer
};
