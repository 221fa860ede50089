#pragma once
// The boss-trial mode (state 30): the boss trial's fixed goals file, no levels file, the human
// player in the session's first colour against the adversary in its second colour. The scene
// (lights, fog, ether, clouds, asteroids, altar backdrop) takes the first colour. Its run ends
// through the goal manager's sub-states and goal events alone.

#include "Game/States/Play/PlayStateSceneHandler.h"

class BossTrialGameMode : public PlayStateSceneHandler
{
public:
    BossTrialGameMode();

    void start() override;
    void startGoals() override;
    void sendSecondGoalEvent() override;
    void attachPlayersToScene() override;
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override;
    void placePlayerUnits() override;
    void startHud() override;
    void loadPlanets() override { PlayStateSceneHandler::loadPlanets(); }
    void buildSpaceBackdrop() override;
};
