#pragma once
// Presents in-game events with game time frozen. Shell until the in-game presentation: only
// whether it is idle (no current event and an empty queue), the kind of the current event and the
// queue of event records pushed to it.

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

    bool isIdle() const { return !hasCurrentEvent && queue.empty(); }
    // Whether the current event is of a kind during which animations run on the real clock.
    bool presentsOnRealTime() const { return hasCurrentEvent && (currentKind == 9 || currentKind == 15); }

    bool hasCurrentEvent = false;
    int currentKind = -1; // the kind of the current event (meaningful while there is one)
    std::vector<Event> queue;
};
