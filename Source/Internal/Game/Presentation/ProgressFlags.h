#pragma once
// Six flags the play state raises while the player crosses the first area. Shell until the
// in-game presentation: the flags stay false and the per-pass update only counts its calls.

#include <array>

class ProgressFlags
{
public:
    ProgressFlags() = default;

    // Every rendered pass of a play state.
    void update();

    std::array<bool, 6> flags = {};
    unsigned updateCount = 0;
};
