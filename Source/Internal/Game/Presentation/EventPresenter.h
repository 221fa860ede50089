#pragma once
// Presents in-game events one at a time: a camera film around an object behind a white flash, a
// pause, one of the four tour views, or a closing sequence that fades the screen out and hands
// the game to its next stage. Game code queues events; the presenter takes the first one while
// it is idle, runs it as a numbered sequence of steps on the real clock, and at its end puts the
// camera, the game clock and the players' input back as they were. Other game code asks whether
// it is idle before it starts anything of its own. Logic thread only; works on render steps.

#include "Game/Presentation/TourCrystalView.h"
#include "Game/Presentation/TourGlobeView.h"
#include "Game/Presentation/TourGridView.h"
#include "Game/Presentation/TourMapView.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class AdvancedCameraHandler;
class CameraRig;
class ModelObject;

// One queued event: its kind, its duration in seconds, the rig whose camera shows it (not owned;
// null: the current scene's first rig) and the object it is about (not owned, may be null).
struct PresenterEvent
{
    int32_t kind = 0;
    float duration = 0.0f;
    CameraRig* rig = nullptr;
    ModelObject* object = nullptr;
};

class EventPresenter
{
public:
    using Event = PresenterEvent;

    static constexpr int32_t idleStep = 0;
    static constexpr int32_t endStep = 75;

    EventPresenter();
    ~EventPresenter();
    EventPresenter(const EventPresenter&) = delete;
    EventPresenter& operator=(const EventPresenter&) = delete;

    // One step of the machine; works on render steps while the window is not suspended.
    void update();
    void pushEvent(int32_t kind, float duration, CameraRig* eventRig, ModelObject* eventObject);
    bool isIdle() const { return step == idleStep && queue.empty(); }
    // Whether an event of the kind waits in the queue.
    bool hasQueuedKind(int32_t kind) const;
    // Whether an event runs whose animations go on the real clock (the milestone's film and
    // the globe tour).
    bool presentsOnRealTime() const { return step != idleStep && (currentKind == 9 || currentKind == 15); }
    // Stores the replacement wherever the object is kept (current and queued events, the saved
    // targets, the pivot).
    void replaceObject(ModelObject* old, ModelObject* replacement);
    // The floating origin moves the saved camera position and the pivot with the world.
    void shiftOrigin(const Ogre::Vector3& shift);

    // The event's progress: real seconds since its start over its duration. A duration of 0 or
    // below gives 0 until any real time has passed and infinity from then on.
    static float progressOf(float elapsedSeconds, float durationSeconds);
    // Whether the kind moves or reads the camera's targets; the others run on any rig.
    static bool needsCameraTargets(int32_t kind);

    CameraRig* rig = nullptr;
    ModelObject* object = nullptr;
    int32_t currentKind = -1;
    int32_t lastKind = -1;
    int32_t step = idleStep;
    uint32_t startTime = 0; // the clock's real milliseconds when the event started
    float duration = 0.0f;
    bool restorePose = true;
    bool hideAxisAnchors = false;
    bool targetsSaved = false; // the rig's handler was an advanced one when the event started
    std::vector<Event> queue;
    ModelObject* savedTarget0 = nullptr;
    ModelObject* savedTarget1 = nullptr;
    float savedDistance = 1.0f;
    Ogre::Vector3 savedPosition = Ogre::Vector3::ZERO;
    Ogre::Quaternion savedOrientation = Ogre::Quaternion::IDENTITY;
    int32_t savedHandlerIndex = -1;
    ModelObject* pivot = nullptr; // owned
    TourMapView* mapView = nullptr;         // owned
    TourGridView* gridView = nullptr;       // owned
    TourCrystalView* crystalView = nullptr; // owned
    TourGlobeView* globeView = nullptr;     // owned
    int32_t savedSpeedFactor = 1;
    float savedTimeScale = 1.0f;
    // Events dropped because their rig could not show them (logged each).
    int droppedEvents = 0;

private:
    void startEvent(const Event& event);
    void endEvent();
    void resetState();

    // Seconds since the event started on the real clock, and the progress t.
    float elapsed() const;
    float progress() const;
    AdvancedCameraHandler* advancedHandler() const;
    void freezeTime();
    void thawTime();
    static void blockInput();
    static void unblockInput();
    static bool fullWhite();
    static bool effectsIdle();
    static void whiteFlash(float seconds);
    static void fade(int kind, float seconds);
    static void playSound(int id, float volume = 1.0f, const Ogre::Vector3& position = Ogre::Vector3::ZERO);
    static void silencePlayerUnit();
    static void completeMission(int code);
    void makeFullScreen();
    static void layoutViewports();
    void aimAt(ModelObject* target, float distance, const Ogre::Vector3& point);
    // The films' shared steps: play held (a sound, the player's unit silenced, time frozen, input
    // blocked); at full white the fixed camera at the distance, full screen (false before white);
    // the camera aimed, true once t reaches the cue; the camera aimed and at the event's end
    // (t >= 1) a white flash and the next step; at the threshold t a fade to black of the seconds
    // and the following step. At the end, the camera aimed until the closing flash is white, then
    // the split views laid out again (false before white); play released again (time at its
    // saved scale, input unblocked).
    void holdPlay(int sound);
    bool enterFilmAtWhite(float distance);
    bool aimUntil(ModelObject* target, float distance, const Ogre::Vector3& point, float t, float cue);
    void flashAtEnd(ModelObject* target, float distance, const Ogre::Vector3& point, float t, int32_t next);
    void fadeOutAt(float t, float at, float seconds);
    bool endFilmAtWhite(ModelObject* target, float distance, const Ogre::Vector3& point);
    void releasePlay();

    void stepCounted();   // kind 5
    void stepStage();     // kind 7
    void stepUnsealing(); // kind 8
    void stepMilestone(); // kind 9
    void stepTour();      // kinds 11 to 15
    void stepClosing();   // kinds 19 to 23
};
