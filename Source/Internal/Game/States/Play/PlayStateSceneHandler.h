#pragma once
// The common base of the seven game modes (states 29 to 35). It owns the gameplay managers for
// the life of a run, drives them once per logic step and once per pass in one fixed order, turns
// the goal manager's sub-state into the next state, pauses with a pause menu, resets the level
// when a presentation hands control back and keeps the world near the origin (floating origin).
//
// Construction creates the managers and runs the base start; each mode's constructor then runs
// its own start(). The ten set-up steps are abstract: the bodies given here are the defaults a
// mode calls explicitly (PlayStateSceneHandler::startGoals() etc.) when it keeps one.

#include "Game/States/Play/PlayerPositionLog.h"
#include "GameEngine/StateSceneHandler.h"

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class GoalManager;

class PlayStateSceneHandler : public StateSceneHandler
{
public:
    // Creates the gameplay managers and runs the base start (input on, a fresh run score, in play).
    PlayStateSceneHandler();
    ~PlayStateSceneHandler() override;

    void fixedUpdate() override;
    void update() override;
    void onInputCaptured() override {}
    void handleInput() override;
    void clearWorld() override {}
    // The level reset.
    void resume() override;
    // Resets the screen effects and goes to the home state.
    void onBack() override;
    bool isPlayState() const override { return true; }

    // Builds the HUD and the pause menu.
    virtual void buildHud();
    // Acts on a confirmed pause-menu entry: 0 resume, 1 controls, 2 exit.
    virtual void onPauseMenuChoice();
    // Adds the offset to every stored world position (the floating origin).
    virtual void shiftWorld(const Ogre::Vector3& offset);
    // Shifts the world so that the centre of play is at the origin.
    virtual void recentreWorld();
    virtual void togglePause();
    // Leaves the pause menu for the controls screen.
    virtual void openControls();
    // The goal manager's sub-state reached 4: the run is over.
    virtual void onRunFinished();
    // Places the altar totem ahead of the player (only at the first mission record).
    virtual void placeAltarTotem();

    // The set-up steps that the starts call, in slot order.
    virtual void startGoals() = 0;
    virtual void sendSecondGoalEvent() = 0;
    virtual void attachPlayersToScene() = 0;
    virtual void placeGlyphSprite() = 0;
    virtual void createPlayers() = 0;
    virtual void placePlayerUnits() = 0;
    virtual void startHud() = 0;
    virtual void loadPlanets() = 0;
    virtual void buildSpaceBackdrop() = 0;
    virtual void warmUpPools();

    // The mode's start sequence; the base body turns input on, starts a fresh run score and marks
    // the session as in play.
    virtual void start();
    virtual void createManagers();
    virtual void destroyManagers();

    // The level reset: world objects recycled, the players back at the start pose, the backdrop
    // layers moved by the players' jump, the world recentred.
    void reset();

    // The HUD's height factor for a camera aspect ratio: 3.2 at 5:4 or narrower, 2.2 at 16:9 or
    // wider, linear between.
    static float hudHeightFactor(float aspectRatio);
    // The pause menu's captions: resume, controls, exit.
    static std::vector<Ogre::UTFString> pauseMenuCaptions();
    // The exit entry's question: in a mode that keeps backups (the story) it says that the score
    // since the last backup is lost.
    static Ogre::UTFString pauseExitQuestion();
    // Where the altar totem stands for a player pose: 44.8 units ahead of the player, along the
    // ship's forward axis (+Z, where its nose and guns point), turned half a turn about the
    // player's up axis so that it faces the ship. Along -Z it would stand behind the ship, out of
    // the start view that is meant to show it.
    static std::pair<Ogre::Vector3, Ogre::Quaternion> altarTotemPose(const Ogre::Vector3& position,
                                                                     const Ogre::Quaternion& orientation);
    // The "Ad" panel that shows the glyph sprite: 0.6 of the screen wide and as high as keeps
    // the texture's aspect on the window, both cut to four decimals, centred at (0.5, 0.25) in
    // relative screen units. Valid is false (and nothing placed) for a size that is not positive.
    struct GlyphPanel
    {
        bool valid = false;
        float left = 0.0f;
        float top = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };
    static GlyphPanel glyphPanel(int windowWidth, int windowHeight, float textureWidth, float textureHeight);

    // Test hook: when set, every manager creation and destruction and every step of a pass is
    // reported to it by name ("create TrailManager", "update UnitManager", ...).
    using TraceHook = void (*)(const char* step);
    static inline TraceHook traceHook = nullptr;

    // The object tables that warm the pools up; the score-attack table adds an item of kind 6.
    enum class WarmUpTable
    {
        Base,
        Default,
        ScoreAttack
    };

    // The steps the starts are made of: the ten set-up steps, the levels file read into the area
    // catalogue, the world recentred and a fresh game clock.
    enum class StartStep
    {
        LoadPlanets,
        CreatePlayers,
        LoadLevels,
        AttachPlayersToScene,
        StartGoals,
        SendSecondGoalEvent,
        PlacePlayerUnits,
        WarmUpPools,
        BuildHud,
        PlaceGlyphSprite,
        StartHud,
        BuildSpaceBackdrop,
        RecentreWorld,
        ResetClock
    };

protected:
    // Creates and hands back the objects of a warm-up table so that the pools hold them.
    void warmUpPoolsFrom(WarmUpTable table);

    // Appends a fade in from black of the given seconds (real time) to the screen-effect queue.
    static void appendFadeIn(float seconds);

    // Runs the steps in the order given, each reported to the trace hook by its name as it
    // starts ("loadPlanets", ..., "load " + the levels file, "resetClock"); levelsFile is the
    // file that LoadLevels reads. Every mode's start is written as its own list of these.
    void runStartSteps(std::initializer_list<StartStep> steps, const std::string& levelsFile = std::string());
    // The common start of the levels modes: rig updates off, then planets, players, the levels
    // file, the scene, the goals, the units, the pools, the HUD, the backdrop, recentred, and a
    // fresh clock. A mode's own step between the units and the pools goes in afterUnits.
    void runCommonStartSteps(const std::string& levelsFile, const std::function<void()>& afterUnits = {});
    // The common start of the two-colour modes (boss trial, versus): no backups, a fade in of 3
    // seconds, rig updates off and the session's marker colours, then the mode's first steps in
    // its own order, the second goal event, the units, the pools, the scene, the HUD, the glyph
    // sprite, the backdrop, recentred, and a fresh clock.
    void runTwoColourStartSteps(std::initializer_list<StartStep> firstSteps);

    // When the mission runner's current record waits for the notice (status 1 or 2), completes
    // it and advances the runner.
    static void completeWaitingRecord(int notice);
    // A goal event sent at the start: the waiting record it completes, new targets, then its
    // handler (none for an event without one).
    static void sendStartGoalEvent(int code, void (GoalManager::*handler)());
    // The player unit at the goal manager's start pose.
    static void placePlayerUnitAtStart();
    // Turns each player's ship (the session's player unit, and the second player's in versus) to
    // face the mode's first goal and clears its start volume and the way from it to that goal of
    // blocks and asteroids: called once the mode's start has placed the ships and built the
    // field, and after every level reset.
    static void clearStartVolumes();
    // Where the mode's first goal stands: the mission's target, the trial's boss, the versus
    // arena's middle; false without a running goal mode.
    static bool firstGoalPosition(Ogre::Vector3& goal);
    // Where the boss trial's boss comes into play: where it stands once in play, before that
    // where the population controller will bring it in for the player's ship.
    static Ogre::Vector3 trialBossEntry();
    // Every human unit's armour made 4 and refilled, with its invulnerable start and spirit state.
    static void prepareHumanUnits();
    // The default HUD start; startTexts adds the start messages (the story and score-attack
    // bodies leave them out).
    void startHudWith(bool startTexts);
    // The pause with its refusals; the dream mode pauses on oneiric levels too.
    void togglePauseWith(bool refuseOnOneiricLevel);
    // Whether a pause or controls request is refused now (HUD leaving, menu busy, presenter busy
    // or queued, gate travelling, and with checkOneiric an oneiric level).
    static bool pauseRefused(bool checkOneiric);

    // What the HUD build hands the HUD; the score-attack layout has no second prompter, no
    // story flag on the hit axis, no item rings and no solar map, and keeps its cockpit.
    enum class HudLayout
    {
        Full,
        ScoreAttack
    };
    void buildHudWith(HudLayout layout);

    // The colour C of the HUD build: the area's main colour at brightness 0.5.
    static Ogre::ColourValue hudColour();

private:
    // The player unit's position in the log every 2 s, so that a run driven from outside can
    // tell that the ship answers its keys.
    PlayerPositionLog positionLog;
};
