#pragma once
// The end of a demonstration run (state 27) and the colour scene it plays, which the opening,
// the prologue and the story end (states 5, 25 and 28) play too.
//
// A colour scene is a timed sequence on the camera rig "ColourStateSceneHandler": a faint main
// model with falling flakes (or the screen's own models), texts typed one after another on a
// prompter under the main model, a tinted flash overlay, a fade to black and the request of the
// next state. Its nine phases run on render steps:
//   0 the clock starts, 1 the screen appears (fade in), 2 the texts are typed, 3 to 5 the
//   screen's own script (nothing here), 6 the fade to black starts, 7 the fade ends, 8 one more
//   frame is drawn and the next state is requested.
// A skip (where the screen allows one) jumps from phases 2 to 5 to phase 6 with a short fade.
//
// While it lives the screen owns the player-manager, unit-manager and altar-backdrop singletons
// it creates (only those that did not exist yet), and every model and prompter it shows.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CameraRig;
class ModelObject;
class Prompter;

class DemoEndStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr int phaseCount = 9;
    static constexpr int skipSound = 70;

    // The end of a demonstration run: three texts, a 3 s fade, then the home state.
    DemoEndStateSceneHandler();
    ~DemoEndStateSceneHandler() override;

    // The player and unit managers' logic steps.
    void fixedUpdate() override;
    // Render steps: the floating-origin shift and the screen's animation; every pass: the
    // backdrop, player and unit managers; render steps: the current phase's step.
    void update() override;
    // Phases 2 to 5: a skip plays the accept sound and fades out over 0.5 s.
    void handleInput() override;
    // Flash cleared, home state.
    void onBack() override;

    // The depth in front of the camera the screens place their main model by: 2 - width / 1920
    // for a window width in pixels, held between the camera's near clip distance and 2.
    static float frontDepth(int horizontalResolution, float nearClip);

    float getFadeOutSeconds() const { return fadeOutSeconds; }
    size_t getTextsLeft() const { return texts.size(); }
    uint32_t getPhaseStart() const { return phaseStart; }
    float getDepth() const { return depth; }
    ModelObject* getMainModel() const { return mainModel; }
    const std::vector<ModelObject*>& getFlakes() const { return flakes; }
    Prompter* getPrompter() const { return prompter; }

protected:
    struct Settings
    {
        const char* logName;        // how the log names the screen
        const char* flashMaterial;  // given the player colour and put on the flash overlay
        float fadeOutSeconds;       // the closing fade to black
        std::vector<int> textIds;   // game-language texts typed in phase 2, in order
    };

    // The common scene set-up before the screen's models: tinted materials, the camera rig, the
    // texts and the depth. The screen's constructor then builds its models and calls
    // finishSetUp.
    explicit DemoEndStateSceneHandler(const Settings& settings);

    // The managers, every model hidden, the background, the flash material; phase 0.
    void finishSetUp();

    // Takes a model over (deleted last first when the screen leaves) and returns it.
    ModelObject* keep(ModelObject* model);
    Prompter* keepPrompter(Prompter* newPrompter);
    // The faint figure and its twenty flakes, each flake 1 to 3 units above the figure and up
    // to 0.3 to either side, scaled by 0.005 + 0.015 r per axis, turned at random.
    void buildFiguresAndFlakes(const char* mainMesh);
    // The whole scene of the demo end and the story end: the figure, its flakes and the
    // prompter, the set-up's end, then the accept sound and the music stopped.
    void buildFlakeScene();
    // A prompter under the owner: the player colour at brightness 0.7.
    Prompter* makePrompter(ModelObject* owner, const Ogre::Vector3& offset, float height,
                           const Ogre::ColourValue& colour, const Ogre::ColourValue& rimColour, bool cursor,
                           bool typingVoice);

    // ---- Phase steps (render steps), by phase.
    virtual void phaseStep();
    virtual void startClock();
    virtual void waitAndFadeIn();
    // Phase 2: the next text whenever the prompter is idle; when none is left and the prompter
    // is idle, the phase start is stamped and the phase given follows.
    virtual void typeTexts();
    // Types the texts after firstDelaySeconds of the phase; returns true when they are done.
    bool typeNextText(float firstDelaySeconds);
    virtual void beginFadeOut();
    virtual void waitFadeOut();
    virtual void finish();
    virtual int nextState() const;
    // The skip test of phases 2 to 5.
    virtual bool isSkipRequested() const { return false; }

    // The screen's per-render-step animation (seconds: the render step's length).
    virtual void animate(float seconds) { animateFlakes(seconds); }
    // The main model turns; the flakes turn, sink and fade near the main model, then start
    // again above it.
    void animateFlakes(float seconds);
    // The screen's top-level models moved by the floating-origin shift.
    virtual void shiftModels(const Ogre::Vector3& shift);
    void hideModels();

    void setPhase(int newPhase);
    void stampPhase();
    float secondsInPhase() const;
    static uint32_t gameNow();
    static bool isRenderStep();

    const Settings settings;
    float fadeOutSeconds;
    uint32_t phaseStart = 0;
    std::deque<Ogre::UTFString> texts;
    float depth = 1.0f;
    CameraRig* rig = nullptr; // the scene's; its bare handler is the camera
    Ogre::ColourValue playerColour = Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    ModelObject* mainModel = nullptr;
    std::vector<ModelObject*> flakes;
    Prompter* prompter = nullptr;

private:
    void shiftOrigin();
    void leaveScene();

    std::vector<ModelObject*> models;     // owned, in the order made
    std::vector<Prompter*> prompters;     // owned
    bool ownsPlayers = false;
    bool ownsUnits = false;
    bool ownsBackdrop = false;
};
