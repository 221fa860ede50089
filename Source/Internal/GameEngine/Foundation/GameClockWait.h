#pragma once
// How long the main loop may sleep after a pass that was neither a render nor a logic step, as
// the clock's last update left it (defined beside the clock's step rules in GameClock.cpp).

#include <cstdint>

class GameClock;

namespace GameClockWait
{
constexpr int64_t shortestMicroseconds = 100;
constexpr int64_t longestMicroseconds = 16000;

// Counter microseconds from now until the next pass can be a step: the earlier of the next
// render step's and the next logic step's time. A render step that waits for the frame in
// flight has no time of its own (the caller also wakes when the frame is finished); with
// neither, the answer is `longestMicroseconds`. Never more than that, and never less than
// `shortestMicroseconds`, so a pass that just missed its step cannot turn the wait into a spin.
int64_t microsecondsToNextStep(const GameClock& clock);
}
