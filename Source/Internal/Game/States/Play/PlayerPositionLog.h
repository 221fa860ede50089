#pragma once
// A log line with the player unit's position every few real seconds ("Player unit at (x, y, z)",
// level 2, with its heading and up axes and the distance of the nearest enemy), so that a run of
// the game driven from outside can tell that the ship answers its keys and meets enemies. Cheap:
// one clock read per pass, one line per interval.

#include <cstdint>

class Element;

class PlayerPositionLog
{
public:
    explicit PlayerPositionLog(uint32_t intervalMs = 2000) : intervalMs(intervalMs) {}

    // Once per pass: logs the unit's position when the interval has passed since the last line
    // (the first line comes one interval after the first call). Nothing without a unit or clock.
    void update(const Element* unit);
    // The same for the session's player unit; the first line in a new level (after a gate
    // travel) comes at once, showing where and how the ship landed.
    void updateForSessionPlayer();

private:
    uint32_t intervalMs;
    uint32_t lastMs = 0;
    bool started = false;
    const void* level = nullptr; // the level the last pass was played in
};
