#pragma once
// The framework every front-end screen stands on.
//
// FrontEndScreen holds the phase convention and the operation bodies the screens share. A screen
// moves through fixed phases (MenuPhase below): it fades in from black (Entering), lets the
// player choose (Running), fades out (Leaving), waits until every screen effect has finished
// (Waiting), then waits for one more frame hand-off before it writes the next state id into the
// game object (Requesting). The extra hand-off guarantees that the black frame reached the
// screen before the state switch. A screen that stays after an action goes back to Running, or
// to Refreshing to rebuild itself on the next render step.
//
// MenuScreen adds the 3D menu: the backdrop (two turning rings, the "AltarLight" materials
// tinted with the session's prime colour, a bare camera five units back), the screen's
// MenuSelector and the input step that turns the menu's flags into phases. A menu screen
// builds its backdrop and menu in its constructor (buildBackdrop, then setMenu), overrides the
// steps where it differs and always overrides requestNextState.
//
// The back key: a menu's back action calls Game::beginBack (input locked, exit fade), and once
// the fade has ended the game calls the screen's onBack, which usually requests a state through
// one of the onBack* bodies here.
//
// Logic thread only.

#include "GameEngine/StateSceneHandler.h"

#include <OgreUTFString.h>

#include <cstdint>
#include <string>
#include <utility>

class MenuSelector;
class ModelObject;
class ScreenEffects;

// The phases in their fixed order. A screen that skips one (most skip Refreshing) never enters it.
namespace MenuPhase
{
constexpr int Constructing = -1;
constexpr int Entering = 0;
constexpr int Running = 1;
constexpr int Refreshing = 2;
constexpr int Leaving = 3;
constexpr int Waiting = 4;
constexpr int Requesting = 5;
}

// Helpers the screens share, usable without a screen object.
namespace ScreenSteps
{
// The graphics manager's screen effects; null without a window.
ScreenEffects* effects();
// True when no screen effect is queued or running (also without a window).
bool effectsIdle();
// Appends an effect that waits for everything queued before it; on real time, or with gameTime
// on game time while the clock runs.
void queueEffect(int kind, float seconds, bool gameTime = false);
// Starts an effect in parallel with the others (on game time only while the clock runs).
void startEffect(int kind, float seconds, bool gameTime);
void stopEffect(int kind);
// Stops any white flash and starts a new one of half a second.
void flash();
// The clock time of the last frame hand-off (0 without a window).
uint32_t lastFrameTime();
// General input action 10 (accept) pressed in this frame.
bool isSkipActionPressed();
// General input action pressed since the last frame hand-off.
bool isActionPressed(int action);
// Writes the next state id into the game object; the switch follows on a render step.
void requestState(int stateId);
// A game-language text, or the fallback where the tables hold none.
Ogre::UTFString gameText(int id, const char* fallback);
// The font of the game language's current entry ("Latin" without a language).
std::string gameFont();
void playSound(int id, float volume = 1.0f);
// The width and height of the first texture of the material's first pass, 0 x 0 when it has
// none; a material that cannot be measured is logged with the screen's name.
std::pair<float, float> pictureSize(const std::string& material, const std::string& screenName);
// The menus' scene set-up: a black background, the pair of menu colours where given, the white
// flash and the white backdrop textures, and the flash panel's material.
void prepareMenuScene(const Ogre::ColourValue* colour0 = nullptr, const Ogre::ColourValue* colour1 = nullptr);
}

class FrontEndScreen : public StateSceneHandler
{
public:
    void fixedUpdate() override {}
    void onInputCaptured() override {}
    void clearWorld() override {}
    void resume() override {}

    int getPhase() const { return phase; }
    uint32_t getFrameStamp() const { return frameStamp; }

protected:
    FrontEndScreen() = default;

    // The exit step of the screens that fade out over a whole second.
    void beginExitSlow();
    // Back operations: the home state; the home state after every screen effect was reset; the
    // end of the program; the home of the current mode (the home state in the test mode, else
    // the game's second home).
    void onBackHome();
    void onBackHomeClearingEffects();
    void onBackQuit();
    void onBackToModeHome();

    // The enter step with a fade from black of the given length: waits for the previous
    // screen's effects to run out, queues the fade and sets the running phase (a screen with
    // its own phase numbers names its own); false while it still waits.
    bool enterWithFade(float seconds, int runningPhase = MenuPhase::Running);
    // The enter step of most menus: 4 s after the opening (state 5), else 0.5 s.
    void enterMenu();
    // The enter step with 0.5 s whatever the previous state.
    void enterMenuFixed();
    // Stops a running fade-in, queues a fade to black and sets Waiting.
    void fadeOutAndWait(float seconds = 0.5f);
    // The wait step: once the effect queue is empty, stamps the last frame hand-off and sets
    // the requesting phase; false while effects still run.
    bool waitForEffects(int requestingPhase = MenuPhase::Requesting);
    // True once a frame has been handed over since the wait step's stamp.
    bool frameHandedOver() const;
    // The enter step of the picture screens: once the previous screen's effects have run out,
    // the picture on sprite 3, the picture overlay brought in and a 0.5 s fade from black,
    // then the running phase; false while it still waits.
    bool showPicture(const char* material, int runningPhase = MenuPhase::Running);
    // The start of a leave step: the music off and the leave sound (70).
    static void playLeaveSound();
    // The leave step of the picture screens: the leave sound, a white flash of 0.3 s (after
    // what is queued, or at once beside it), the fade to black and the picture taken out; then
    // the waiting phase.
    void leaveWithFlash(bool flashAtOnce, int waitingPhase = MenuPhase::Waiting);

    int phase = MenuPhase::Constructing;
    uint32_t frameStamp = 0;
};

class MenuScreen : public FrontEndScreen
{
public:
    // Deletes the menu, then ring B, then ring A.
    ~MenuScreen() override;

    // Render steps: the menu's animation and the rings' turn; every pass: the phase's step.
    void update() override;
    // Running and unlocked only: the menu's input, then Leaving on a confirmed entry (or a
    // changed value where the screen leaves on one), the back sequence on the back action, or
    // the selection step on a new selection.
    void handleInput() override;

    MenuSelector* getMenu() const { return menu; }
    int getChoice() const { return choice; }

protected:
    MenuScreen() = default;

    // The backdrop under the menu; rigName names the screen's camera rig.
    void buildBackdrop(const std::string& rigName);
    // Takes the menu over (deleting any earlier one); the menu moves only while this screen is
    // the top handler.
    void setMenu(MenuSelector* newMenu);
    // The end of a menu screen's construction, once its menu is built: a black background, no
    // frame stamp, the choice at the menu's selected entry (the fallback without a menu) and the
    // first phase, Entering.
    void openMenuScreen(int fallbackChoice);

    // ---- Phase steps, in their order.
    // Entering: by default enterMenu.
    virtual void enterStep() { enterMenu(); }
    // Render steps, after the menu's own update: by default the rings' turn.
    virtual void animateBackdrop();
    // Called after the menu has taken its input, before the screen looks at its flags.
    virtual void onMenuInput() {}
    // Called on a new selection: by default the choice follows the selected index.
    virtual void onSelectionChanged();
    // Refreshing (render steps only): rebuilds what the screen shows, then Running.
    virtual void refreshStep() {}
    // Leaving: fades out when the choice leaves the screen, then Waiting.
    virtual void leaveMenu();
    // Whether the current choice leaves the screen (a fade out) or acts in place.
    virtual bool choiceLeavesScreen() const { return true; }
    // Waiting: waitForEffects.
    virtual void waitStep() { waitForEffects(); }
    // Requesting: each pass; screens check frameHandedOver() first, then act on the choice.
    virtual void requestNextState() = 0;

    // Whether a changed row value leaves Running as a confirmation does.
    virtual bool leavesOnValueChange() const { return false; }
    // Whether the menu's back action starts the back sequence now.
    virtual bool acceptsBackNow() const { return true; }

    int choice = -1;
    ModelObject* ringA = nullptr; // owned
    ModelObject* ringB = nullptr; // owned
    MenuSelector* menu = nullptr; // owned
};
