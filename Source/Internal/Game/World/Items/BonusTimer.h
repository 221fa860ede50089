#pragma once
// The countdown and score that the bonus items carry: a timer on scaled render time and the
// collection that pays the score, shows "+" and the score in the HUD and reports the goal event.

#include <cstdint>

class Element;
class Item;

struct BonusTimer
{
    bool armed = false;
    uint32_t start = 0;
    int64_t score = 0;
    float remainingSeconds = -1.0f;
    float durationSeconds = 0.0f;

    // Remaining and duration = seconds, started now; armed when seconds > 0.
    void restart(float seconds);
    // Counts down by the scaled render step (nothing on other passes or while never started);
    // true on the pass on which it runs out.
    bool step();
    // Pays the score to the player's ship: points, the rising "+" message, the goal event. Nothing
    // when the collector is not the player's ship, the item's main hull is dead, or a light column
    // was reached less than 2 s ago.
    void collect(Item& item, Element* collector, int goalEvent) const;
};
