#pragma once
// The versus mode (state 31): two human players, each with a camera rig of their own, fly
// against each other on the versus goals file; the first in the session's first colour, the
// second (and the adversary) in its second. Two totems mark the players' starts, one of them
// lifted at random. The scene takes the first colour as in the boss trial. Its run ends through
// the goal manager's versus rounds and winner screen.

#include "Game/States/Play/PlayStateSceneHandler.h"

class VersusGameMode : public PlayStateSceneHandler
{
public:
    // The lift of the chosen start totem along world Y.
    static constexpr float totemLift = 250.0f;
    static constexpr int startTotemKind = 2;

    VersusGameMode();

    void start() override;
    void startGoals() override;
    void sendSecondGoalEvent() override;
    void attachPlayersToScene() override;
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override;
    void placePlayerUnits() override;
    void startHud() override;
    void loadPlanets() override;
    void buildSpaceBackdrop() override;

    // The offsets of the two start totems for a random word: its lowest bit lifts the first
    // (0) or the second (1); the other stays.
    static void startTotemOffsets(uint32_t word, Ogre::Vector3& first, Ogre::Vector3& second);
};
