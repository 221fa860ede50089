#pragma once
// The passes of the game loop up to the frame drawn for a step, in the tests that run the whole
// game in their own process: the clock gives a render step once the render thread has finished
// its last frame, however long a busy machine takes for it, and a test waits for that. The wait
// has a limit of its own, so a render thread that never finishes a frame fails the case with a
// message instead of holding the test until it is killed.

#include "GameEngine/Foundation/GameClock.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// The passes a frame may take: the first only yield the core between them, as a frame is usually done within them; every
// later one sleeps a millisecond first, so a frame that a busy machine draws over seconds is
// waited for (at least half a minute) while the test thread leaves the core to the render thread.
constexpr int framePassesSpun = 2000;
constexpr int framePassLimit = framePassesSpun + 30000;

// Set once a wait gave up: the process's render thread is stuck.
inline bool& renderThreadStuck()
{
    static bool stuck = false;
    return stuck;
}

// Runs pass() (one pass of the game loop, no time added) until the clock gives a render step:
// true then; false when failed() says rendering failed, or after framePassLimit passes, which
// fails the case and makes every later call in the process give up at once (its render thread
// is stuck, so no frame will come).
template <typename Pass, typename Failed>
bool passUntilRenderStep(const GameClock& clock, Pass pass, Failed failed)
{
    if (renderThreadStuck())
    {
        ADD_FAILURE() << "no frame: the render thread finished none in an earlier wait";
        return false;
    }
    for (int passes = 0; passes < framePassLimit; ++passes)
    {
        if (passes >= framePassesSpun)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else if (passes > 0)
            std::this_thread::yield();
        pass();
        if (clock.renderStep)
            return true;
        if (failed())
            return false;
    }
    renderThreadStuck() = true;
    Watchdog::setStep("gave up waiting for a frame");
    ADD_FAILURE() << "no frame after " << framePassLimit << " passes of the game loop (" << framePassLimit - framePassesSpun
                  << " of them a millisecond apart): the render thread finished none";
    return false;
}
