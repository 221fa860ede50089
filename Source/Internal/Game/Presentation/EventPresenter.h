#pragma once
// Presents in-game events with game time frozen. Shell until the in-game presentation: only
// whether it is idle (no current event and an empty queue) and the kinds pushed to it.

#include <vector>

class EventPresenter
{
public:
    EventPresenter() = default;

    bool isIdle() const { return !hasCurrentEvent && queue.empty(); }

    bool hasCurrentEvent = false;
    int currentKind = -1; // the kind of the current event (meaningful while there is one)
    std::vector<int> queue; // kinds of the queued events
};
