#pragma once
// Presents in-game events with game time frozen. Shell until the in-game presentation: whether it
// is idle (no current event and an empty queue), the kind of the current event and the queue of
// event records pushed to it. Its update ends each queued event at once, logged, and hands the
// game on as the event's last step would: the goal events and sub-states that close a stage of
// play, so that a run moves through its goals and reaches its end without the presentation.

#include "Game/Presentation/TourCrystalView.h"
#include "Game/Presentation/TourGlobeView.h"
#include "Game/Presentation/TourMapView.h"

#include <OgreVector.h>

#include <vector>

class CameraRig;
class ModelObject;

class EventPresenter
{
public:
    struct Event
    {
        int kind = 0;
        float value = 0.0f; // seconds the event is expected to last, for the kinds that time it
        CameraRig* rig = nullptr;
        ModelObject* object = nullptr;
    };

    EventPresenter() = default;

    // Ends the queued events, first to first, each with what its last step hands over.
    void update();
    // The goal event (or -1) that ends an event of the kind; storyFlags: either of the session's
    // mode flags is set; goalMode: the goal manager's mode. The boss trial and versus (goal modes
    // 2 and 3) have no end rule of their own for sub-state 5 and no dream to travel to: there the
    // presentation after the player's death (kind 7) and after the trial boss's (kind 22) end
    // the run towards the title with goal event 29 (sub-state 1), so that it never stops short.
    static int closingEvent(int kind, bool storyFlags, int goalMode);

    bool isIdle() const { return !hasCurrentEvent && queue.empty(); }
    // Whether the current event is of a kind during which animations run on the real clock.
    bool presentsOnRealTime() const { return hasCurrentEvent && (currentKind == 9 || currentKind == 15); }

    bool hasCurrentEvent = false;
    int currentKind = -1; // the kind of the current event (meaningful while there is one)
    int lastKind = -1;    // the kind of the last event that ended
    std::vector<Event> queue;

    // The two positions a presentation keeps (where it looks from and at) and its camera's
    // position; the floating origin moves them with the world.
    Ogre::Vector3 storedPositions[2] = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    Ogre::Vector3 cameraPosition = Ogre::Vector3::ZERO;
    // The tour views the play state builds at its start.
    TourMapView mapView;
    TourCrystalView crystalView;
    TourGlobeView globeView;
};
