#pragma once
// The base of the event presenter's tour views: a short self-running 3D sequence played in front
// of the presenter's camera while game time stands still. A view builds its models once, hides
// them, and on start plays a timeline of phases on the real clock until it sets finished. The
// presenter calls start once, then update once per pass until finished is set.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class CameraHandler;
class ModelObject;
class Prompter;
class ScreenEffects;

class TourView
{
public:
    TourView() = default;
    virtual ~TourView() = default;
    TourView(const TourView&) = delete;
    TourView& operator=(const TourView&) = delete;

    // Hides the view and clears finished (the views add their own state).
    virtual void reset() { finished = false; }
    // Starts the sequence from its first phase.
    virtual void start() { reset(); }
    // One step; the views work on render steps only.
    virtual void update() = 0;

    bool finished = false;
    // The automatic variant (grid and map views), set by the presenter around start.
    bool mode = false;
    int32_t phase = 0;
    uint32_t phaseStart = 0; // the clock's real milliseconds when the phase began
    std::vector<float> phaseDurations;
    float phaseElapsed = 0.0f; // seconds in the phase, times speed
    float speed = 1.0f;

protected:
    void setPhase(int32_t next);
    // The phase's progress: phaseElapsed over its duration, at most 1 (1 for a phase without
    // a duration or beyond the table).
    float progress() const;

    // The presenter's camera: the current handler of the current event's rig, else of the
    // current scene's first rig; null without either.
    static CameraHandler* presenterCamera();
    static Ogre::Vector3 cameraPosition();
    static Ogre::Quaternion cameraOrientation();
    // The camera's orientation turned half a turn about its own Y axis: facing the camera.
    static Ogre::Quaternion facingCamera();
    static ScreenEffects* screenEffects();
    static bool effectsIdle();
    // Every running effect stopped when the queue is not empty, then a fade of the kind (2 in,
    // 3 to black) queued for 0.5 s.
    static void queueFade(int kind, bool stopFirst);
    static bool renderStep();
    static float renderSeconds();
    static uint32_t realNow();
    static void playSound(int id);
    // A new press of the general input action since the last call.
    static bool pressed(int action);
    // The text offset that puts a prompter at (0, y, 0.5 a + 0.5) in the globe's frame (the globe
    // takes the camera's pose), a = 2 - windowWidth / 1920 held between the camera's aspect ratio
    // and 2. The prompter's texts face the camera and turn their offset with the OGRE camera,
    // which looks along its -Z: the distance ahead is therefore passed as -Z.
    static Ogre::Vector3 prompterOffset(float y);
    // The prompter typed in front of the camera: main texts coloured, alpha 1 or 0.
    static void setPrompterAlpha(Prompter* prompter, float alpha);
    static void colourPrompter(Prompter* prompter, const Ogre::ColourValue& colour);
    // The views' prompter on the globe model, drawn in the tours' text layer.
    static Prompter* makePrompter(ModelObject* anchor);
    // Cleared and hidden (nothing without a prompter).
    static void hidePrompter(Prompter* prompter);
    // Coloured in the current main colour, with no texts chosen yet: what every start does.
    static void restartPrompter(Prompter* prompter, std::vector<int32_t>& textIds);
    // The ids' texts: the first set, the others queued (0.05 s a character, 4.0 s each).
    static void typeTexts(Prompter* prompter, const std::vector<int32_t>& ids);
    // A model tinted on its "AltarLight" materials (colour, half of it as second colour),
    // optionally shown for the instant of the tint.
    static void tintAltarLight(ModelObject* model, const Ogre::ColourValue& colour, bool toggleAlpha);
    static Ogre::ColourValue currentMainColour();
    static void renderTopQueuesOnly(bool only);

public:
    // The scene drawing only its top render-queue groups, or all of them (at once).
    static void applyRenderQueues(bool only);
    // A model of the mesh (an empty name: a bare anchor) at its parent's origin (the world's
    // without a parent), unscaled and unturned, drawn in the render layer.
    static ModelObject* makeModel(const std::string& mesh, int layer, ModelObject* parent = nullptr);
};
