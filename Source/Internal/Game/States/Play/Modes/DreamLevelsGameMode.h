#pragma once
// The dream-levels mode (state 32): the dream levels file in the session's second warm and cool
// colours, pausable on its oneiric levels. An altar totem stands ahead of the player at the first
// goal; while it stands, the player's brake, boost and movement actions are held back (only their
// trailing bindings answer; the guns and the aim stay free) and trying them shows a warning. When
// it falls the actions come back with a white flash and two sounds. An old-TV filter flickers on and off for the whole run. A finished
// run returns to the story mode with the ticker message.

#include "Game/States/Play/PlayStateSceneHandler.h"

#include <cstdint>

class Element;

class DreamLevelsGameMode : public PlayStateSceneHandler
{
public:
    // The flicker's bounds in seconds: off for [2, 6), on for [0.3, 0.5).
    static constexpr float shortestOff = 2.0f;
    static constexpr float longestOff = 6.0f;
    static constexpr float shortestOn = 0.3f;
    static constexpr float longestOn = 0.5f;
    // Deflections of the flight actions warn at most this often (seconds).
    static constexpr float warningInterval = 0.5f;

    DreamLevelsGameMode();
    ~DreamLevelsGameMode() override;

    void update() override;
    void resume() override;

    void togglePause() override { togglePauseWith(false); }
    void onRunFinished() override;
    void start() override;
    // The pools of the two dream totem kinds filled once; the managers exist already.
    void createManagers() override;
    void startGoals() override { PlayStateSceneHandler::startGoals(); }
    void sendSecondGoalEvent() override { PlayStateSceneHandler::sendSecondGoalEvent(); }
    void attachPlayersToScene() override { PlayStateSceneHandler::attachPlayersToScene(); }
    void placeGlyphSprite() override { PlayStateSceneHandler::placeGlyphSprite(); }
    void createPlayers() override { PlayStateSceneHandler::createPlayers(); }
    void placePlayerUnits() override;
    void startHud() override;
    void loadPlanets() override {}
    void buildSpaceBackdrop() override;

    // The altar watch, then the flicker (render steps only).
    virtual void updateEffects();
    // Fresh off and on durations of the flicker from the random generator.
    virtual void randomiseFlicker();

    // A flicker duration in [shortest, longest) from a random word w: shortest + w x 2^-32 x
    // (longest - shortest), kept below longest.
    static float flickerDuration(uint32_t word, float shortest, float longest);
    // The altar totem placed ahead of the player and watched; none past the first goal.
    void placeWatchedAltar();

    // Read access for the HUD's debug line and the tests.
    bool isWatchingAltar() const { return altarWatch; }
    bool isOldTvOn() const { return oldTvOn; }
    float getOffDuration() const { return offDuration; }
    float getOnDuration() const { return onDuration; }
    Element* getAltarTotem() const { return altarTotem; }
    uint32_t getWarningTime() const { return warningTime; }

protected:
    // The warning text while the altar stands and the player tries a held-back action.
    void warnOfHeldActions();
    // The HUD start's first part: backdrop, compass (built when missing), tour views, shrines.
    void startDreamHud();
    void stampTimes();

    uint32_t flickerPhaseTime = 0; // game ms of the old-TV filter's last switch
    uint32_t warningTime = 0;      // game ms of the last action warning
    bool altarWatch = false;       // the altar totem must stay alive
    bool oldTvOn = false;
    float offDuration = shortestOff;
    float onDuration = shortestOn;
    Element* altarTotem = nullptr; // pooled by the totem manager, not owned
    int endRequest = 0;            // the ranking was tried: later passes only repeat its answer
};
