#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/GameClockWait.h"

#include "Platform/LocalDateTime.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
constexpr int64_t ticksPerMs = 1000000;  // the counter runs in nanoseconds

// Drives a clock with an injected counter and date; nothing here waits on real time.
class GameClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::setPerformanceCounterSource([this] { return counter; });
        setDate(6, 15);
    }
    void TearDown() override
    {
        Platform::setPerformanceCounterSource(nullptr);
        LocalDateTime::setSource(nullptr);
    }
    static void setDate(int month, int day)
    {
        LocalDateTime date;
        date.year = 2024;
        date.month = month;
        date.day = day;
        LocalDateTime::setSource([date] { return date; });
    }
    void pass(GameClock& clock, int64_t ms)
    {
        counter += ms * ticksPerMs;
        clock.update();
    }

    int64_t counter = 123456789;
};
}

TEST_F(GameClockTest, StartsAtSixtySecondsWithBothStepsSet)
{
    GameClock clock;
    EXPECT_EQ(clock.realMs, 60000u);
    EXPECT_EQ(clock.gameMs, 60000u);
    EXPECT_EQ(clock.inputCaptureRealMs, 60000u);
    EXPECT_TRUE(clock.renderStep);
    EXPECT_TRUE(clock.logicStep);
    EXPECT_TRUE(clock.renderIdle);
    EXPECT_FALSE(clock.awaitingLogicStep);
    EXPECT_FLOAT_EQ(clock.renderStepSeconds, 0.05f);
    EXPECT_FLOAT_EQ(clock.logicStepSeconds, 0.05f);
    EXPECT_EQ(clock.baseCounter, 123456789);
    EXPECT_EQ(clock.counterMs, 0u);
    EXPECT_FLOAT_EQ(clock.msPerTick, 1e-6f);
}

TEST_F(GameClockTest, SeasonMarkComesFromTheLocalDate)
{
    const struct
    {
        int month, day, season;
    } cases[] = {
        {10, 30, -1}, {10, 31, 0}, {11, 1, 0}, {11, 2, 0}, {11, 3, -1}, {12, 22, -1},
        {12, 23, 2},  {12, 31, 2}, {1, 1, 2},  {1, 2, -1}, {6, 15, -1}, {0, 0, -1},
    };
    for (const auto& c : cases)
    {
        setDate(c.month, c.day);
        GameClock clock;
        EXPECT_EQ(clock.season, c.season) << c.month << "/" << c.day;
    }
}

TEST_F(GameClockTest, RealDeltaIsScaledAndClampedToFiftyMilliseconds)
{
    const struct
    {
        int64_t ms;
        uint32_t speedFactor;
        uint32_t expectedDelta;
    } cases[] = {{3, 1, 3}, {50, 1, 50}, {200, 1, 50}, {10, 2, 20}, {30, 2, 50}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        GameClock clock;
        clock.speedFactor = c.speedFactor;
        pass(clock, c.ms);
        EXPECT_EQ(clock.realDeltaMs, c.expectedDelta) << c.ms;
        EXPECT_EQ(clock.realMs, 60000u + c.expectedDelta);
        EXPECT_EQ(clock.gameMs, 60000u + c.expectedDelta);
        EXPECT_FLOAT_EQ(clock.realDeltaSeconds, c.expectedDelta * 0.001f);
    }
}

TEST_F(GameClockTest, FractionalGameMillisecondsCarryOver)
{
    GameClock clock;
    clock.timeScale = 0.5f;
    std::vector<uint32_t> deltas;
    for (int i = 0; i < 4; ++i)
    {
        pass(clock, 3);
        deltas.push_back(clock.gameDeltaMs);
        EXPECT_FLOAT_EQ(clock.gameDeltaSeconds, 0.0015f);
    }
    EXPECT_EQ(deltas, (std::vector<uint32_t>{1, 2, 1, 2}));
    EXPECT_EQ(clock.gameMs, 60006u);
    EXPECT_EQ(clock.realMs, 60012u);
}

TEST_F(GameClockTest, WithoutRenderThreadBothStepsMayComeInOnePass)
{
    GameClock clock;
    const struct
    {
        int64_t ms;
        bool render;
        float renderSeconds;
        bool logic;
        float logicSeconds;
    } passes[] = {
        {10, true, 0.010f, true, 0.01f},   // both due
        {5, false, 0.0f, false, 0.0f},     // 5 ms since either
        {3, true, 0.008f, false, 0.0f},    // render due after 8 ms; 8 ms of game time not enough
        {4, false, 0.0f, true, 0.01f},     // 12 ms of game time: one 0.01 s step, 0.002 s kept
        {200, true, 0.05f, true, 0.05f},   // a stall: both clamped to 0.05 s
    };
    for (const auto& p : passes)
    {
        pass(clock, p.ms);
        EXPECT_EQ(clock.renderStep, p.render) << p.ms;
        EXPECT_NEAR(clock.renderStepSeconds, p.renderSeconds, 1e-6f) << p.ms;
        EXPECT_EQ(clock.logicStep, p.logic) << p.ms;
        EXPECT_NEAR(clock.logicStepSeconds, p.logicSeconds, 1e-6f) << p.ms;
    }
}

TEST_F(GameClockTest, LogicStepsConsumeWholeHundredthsUpToFiftyMilliseconds)
{
    const struct
    {
        float accumulatorBefore;
        int64_t ms;
        float step;
        float accumulatorAfter;
    } cases[] = {
        {0.0f, 47, 0.04f, 0.007f},   // 0.047 s: 0.04 s step, 0.007 s kept
        {0.07f, 50, 0.05f, 0.0f},    // 0.12 s capped to 0.05 s; 0.07 s dropped
        {0.005f, 7, 0.01f, 0.002f},  // accumulated remainder joins the new game time
        {0.0f, 9, 0.0f, 0.0f},       // not due: nothing consumed
        {0.0f, 35, 0.03f, 0.005f},
    };
    for (const auto& c : cases)
    {
        GameClock clock;
        clock.logicAccumulator = c.accumulatorBefore;
        pass(clock, c.ms);
        EXPECT_NEAR(clock.logicStepSeconds, c.step, 1e-6f) << c.ms;
        EXPECT_NEAR(clock.logicAccumulator, c.accumulatorAfter, 1e-6f) << c.ms;
        EXPECT_EQ(clock.logicStep, c.step > 0.0f);
        // Game time keeps adding up until the next logic step.
        EXPECT_EQ(clock.lastLogicStepGameMs, c.step > 0.0f ? clock.gameMs : 60000u);
    }
}

// A render thread that takes `frameMs` of real time per frame: the clock's render step hands a
// frame over (render-idle cleared), and the frame is settled on the first pass after it is done.
TEST_F(GameClockTest, WithRenderThreadStepsAlternateAndNeverCoincide)
{
    for (float timeScale : {1.0f, 0.25f})
    {
        GameClock clock;
        clock.timeScale = timeScale;
        std::atomic<uint32_t> renderState{1};
        clock.renderStateSource = &renderState;
        uint32_t frameHandedAt = 0;
        int renderSteps = 0, logicSteps = 0;
        bool logicSinceRender = true;
        const int64_t deltas[] = {1, 3, 2, 7, 1, 4, 12, 2, 5};
        for (int i = 0; i < 3000; ++i)
        {
            pass(clock, deltas[i % 9]);
            ASSERT_FALSE(clock.renderStep && clock.logicStep) << "pass " << i;
            if (clock.renderStep)
            {
                ASSERT_TRUE(logicSinceRender) << "two render steps without a logic step, pass " << i;
                logicSinceRender = false;
                ++renderSteps;
                clock.renderIdle = false;
                frameHandedAt = clock.realMs;
            }
            else if (!clock.renderIdle && clock.realMs - frameHandedAt >= 6)
            {
                clock.averageRenderMs = (clock.averageRenderMs + clock.realMs - clock.lastRenderStepRealMs) / 2;
                clock.renderIdle = true;
            }
            if (clock.logicStep)
            {
                logicSinceRender = true;
                ++logicSteps;
                EXPECT_LE(clock.logicStepSeconds, 0.05f + 1e-6f);
            }
        }
        EXPECT_GT(renderSteps, 100);
        EXPECT_GT(logicSteps, 100);
        clock.renderStateSource = nullptr;
    }
}

TEST_F(GameClockTest, WithTimeStoppedRenderStepsFollowOneAnother)
{
    GameClock clock;
    std::atomic<uint32_t> renderState{1};
    clock.renderStateSource = &renderState;
    clock.pauseTimeScale();
    int renderSteps = 0;
    for (int i = 0; i < 20; ++i)
    {
        pass(clock, 8);
        EXPECT_FALSE(clock.logicStep);
        EXPECT_EQ(clock.gameDeltaMs, 0u);
        renderSteps += clock.renderStep;
    }
    EXPECT_EQ(renderSteps, 20);
    EXPECT_EQ(clock.gameMs, 60000u);
}

// The due logic step waits only while the frame in progress is expected to finish within one
// average logic pass.
TEST_F(GameClockTest, LogicStepWaitsForAFrameAboutToFinish)
{
    const struct
    {
        uint32_t averageRenderMs;
        uint32_t averageLogicPassMs;
        uint32_t sinceRender;
        bool logic;
    } cases[] = {
        {30, 5, 10, true},   // 20 ms still to go: more than a logic pass
        {12, 5, 10, false},  // 2 ms to go: wait
        {15, 5, 10, false},  // exactly one logic pass to go: wait
        {12, 5, 20, true},   // later than its average: the difference wraps, step taken
    };
    for (const auto& c : cases)
    {
        GameClock clock;
        std::atomic<uint32_t> renderState{2};
        clock.renderStateSource = &renderState;
        clock.renderIdle = false;
        clock.logicStep = false;
        clock.awaitingLogicStep = false;
        clock.averageRenderMs = c.averageRenderMs;
        clock.averageLogicPassMs = c.averageLogicPassMs;
        clock.realMs = 60000 + c.sinceRender - 1;
        clock.gameMs = 60020;  // 0.02 s of game time: a logic step is due
        pass(clock, 1);
        EXPECT_FALSE(clock.renderStep);
        EXPECT_EQ(clock.logicStep, c.logic) << c.averageRenderMs << " " << c.sinceRender;
        EXPECT_FALSE(clock.awaitingLogicStep);
    }
}

// A loop that sleeps for the clock's wait after every pass that is no step must wake in time for
// each step: a second of it gives every render and logic step a loop with no waits gives, at the
// rates of its time scale and speed factor, and next to no passes without a step. The render
// thread's frame takes 3 ms and wakes the loop when it ends, as the graphics manager does.
TEST_F(GameClockTest, WaitingForTheNextStepMissesNoStep)
{
    const struct
    {
        bool renderThread;
        float timeScale;
        uint32_t speedFactor;
        int renderSteps; // in one second of counter time, at least
        int logicSteps;
    } cases[] = {
        {false, 1.0f, 1, 124, 99},
        {false, 0.5f, 1, 124, 49},
        {false, 0.0f, 1, 124, 0},
        {false, 1.0f, 2, 124, 99}, // twice as fast: the steps follow real time, not the counter
        {true, 1.0f, 1, 95, 95},
        {true, 0.0f, 1, 95, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "render thread " << c.renderThread << ", time scale " << c.timeScale
                                        << ", speed " << c.speedFactor);
        GameClock clock;
        std::atomic<uint32_t> renderState{c.renderThread ? 1u : 0u};
        clock.renderStateSource = &renderState;
        clock.timeScale = c.timeScale;
        clock.speedFactor = c.speedFactor;
        const int64_t start = counter;
        int64_t frameEnds = -1; // counter time at which the frame in flight is finished
        int renderSteps = 0, logicSteps = 0, idlePasses = 0;
        const int64_t oneSecond = 1000 * ticksPerMs / c.speedFactor;
        while (counter - start < oneSecond)
        {
            clock.update();
            if (frameEnds >= 0 && counter >= frameEnds && !clock.renderStep)
            {
                clock.renderIdle = true; // the frame is settled on this pass
                frameEnds = -1;
            }
            if (clock.renderStep)
            {
                ++renderSteps;
                if (c.renderThread)
                {
                    clock.renderIdle = false;
                    frameEnds = counter + 3 * ticksPerMs;
                }
            }
            logicSteps += clock.logicStep;
            if (clock.renderStep || clock.logicStep)
                continue;
            ++idlePasses;
            const int64_t wait = GameClockWait::microsecondsToNextStep(clock);
            ASSERT_GE(wait, GameClockWait::shortestMicroseconds);
            ASSERT_LE(wait, GameClockWait::longestMicroseconds);
            int64_t wake = counter + wait * 1000;
            if (frameEnds >= 0 && frameEnds < wake)
                wake = frameEnds;
            counter = wake;
        }
        EXPECT_GE(renderSteps, c.renderSteps);
        EXPECT_LE(renderSteps, 126);
        EXPECT_GE(logicSteps, c.logicSteps);
        EXPECT_LE(logicSteps, 101);
        // Without waits such a second makes hundreds of thousands of passes.
        EXPECT_LE(idlePasses, 400);
        clock.renderStateSource = nullptr;
    }
}

TEST_F(GameClockTest, AverageLogicPassFollowsPassesAfterLogicSteps)
{
    GameClock clock;
    std::atomic<uint32_t> renderState{1};
    clock.renderStateSource = &renderState;
    clock.renderIdle = false;  // a frame in progress: no render step is due
    pass(clock, 20);           // previous pass (construction) counts as a logic step
    EXPECT_EQ(clock.averageLogicPassMs, 10u);
    EXPECT_TRUE(clock.logicStep);
    pass(clock, 30);
    EXPECT_EQ(clock.averageLogicPassMs, 20u);
    EXPECT_TRUE(clock.logicStep);
    pass(clock, 2);  // 2 ms of game time: no logic step
    EXPECT_EQ(clock.averageLogicPassMs, 11u);
    EXPECT_FALSE(clock.logicStep);
    pass(clock, 40);  // the previous pass was no logic step: the average stays
    EXPECT_EQ(clock.averageLogicPassMs, 11u);
}

TEST_F(GameClockTest, StatisticsAreReportedEveryFifthOfASecond)
{
    GameClock clock;
    // Pairs of 30 ms (render step) and 2 ms (no render step) passes: 0.2 s is passed on the 13th.
    int renderSteps = 0, logicSteps = 0;
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ(clock.passesPerSecond, 0.0f);
        pass(clock, i % 2 == 0 ? 30 : 2);
        renderSteps += clock.renderStepSeconds > 0.0f;
        logicSteps += clock.logicStepSeconds > 0.0f;
    }
    EXPECT_EQ(renderSteps, 7);
    EXPECT_GE(logicSteps, 7);
    EXPECT_FLOAT_EQ(clock.passesPerSecond, 65.0f);
    EXPECT_FLOAT_EQ(clock.renderStepsPerSecond, renderSteps / 0.2f);
    EXPECT_FLOAT_EQ(clock.logicStepsPerSecond, logicSteps / 0.2f);
    EXPECT_EQ(clock.passCount, 0.0f);
    EXPECT_NEAR(clock.statsSeconds, 0.022f, 1e-5f);
}

TEST_F(GameClockTest, HourMinuteSecondCountersCarry)
{
    GameClock clock;
    clock.timeScale = 0.5f;
    for (int i = 0; i < 1230; ++i)  // 61.5 s of 50 ms passes
        pass(clock, 50);
    EXPECT_EQ(clock.realTime.hours, 0);
    EXPECT_EQ(clock.realTime.minutes, 1);
    EXPECT_EQ(clock.realTime.seconds, 1);
    EXPECT_EQ(clock.realTime.milliseconds, 500);
    const ClockTime game = clock.getGameTime();
    EXPECT_EQ(game.minutes, 0);
    EXPECT_EQ(game.seconds, 30);
    EXPECT_EQ(game.milliseconds, 750);

    ClockTime time(0, 59, 59, 999);
    time.advance(1);
    EXPECT_EQ(time.hours, 1);
    EXPECT_EQ(time.minutes, 0);
    EXPECT_EQ(time.seconds, 0);
    EXPECT_EQ(time.milliseconds, 0);
}

// The counter is converted in 64-bit integers: one millisecond stays one millisecond after
// hours of running and across the 2^32 ms boundary of the 32-bit field.
TEST_F(GameClockTest, CounterKeepsMillisecondResolutionForLongRuns)
{
    const int64_t starts[] = {int64_t(5) * 3600 * 1000, (int64_t(1) << 24) + 1, (int64_t(1) << 32) - 3,
                              int64_t(60) * 24 * 3600 * 1000};
    for (int64_t startMs : starts)
    {
        GameClock clock;
        pass(clock, startMs);
        EXPECT_EQ(clock.counterMs, static_cast<uint32_t>(startMs));
        for (int i = 1; i <= 6; ++i)
        {
            pass(clock, 1);
            EXPECT_EQ(clock.realDeltaMs, 1u) << startMs << " +" << i;
            EXPECT_EQ(clock.counterMsExact, static_cast<uint64_t>(startMs + i));
        }
        counter += 500000;  // half a millisecond: not yet a whole one
        clock.update();
        EXPECT_EQ(clock.realDeltaMs, 0u);
        pass(clock, 0);
        counter += 500000;
        clock.update();
        EXPECT_EQ(clock.realDeltaMs, 1u);
    }
}

TEST_F(GameClockTest, ResetRestartsGameTimeButNotRealTime)
{
    GameClock clock;
    clock.timeScale = 2.0f;
    for (int i = 0; i < 10; ++i)
        pass(clock, 20);
    const uint32_t realMs = clock.realMs;
    clock.reset();
    EXPECT_EQ(clock.realMs, realMs);
    EXPECT_EQ(clock.gameMs, 60000u);
    EXPECT_EQ(clock.inputCaptureRealMs, realMs);
    EXPECT_EQ(clock.timeScale, 1.0f);
    EXPECT_EQ(clock.realTime.seconds, 0);
    EXPECT_EQ(clock.gameTime.milliseconds, 0);
    EXPECT_TRUE(clock.renderStep && clock.logicStep && clock.renderIdle);
    // Real time was not reset, so the first render step is due at once and has full length.
    pass(clock, 1);
    EXPECT_TRUE(clock.renderStep);
    EXPECT_FLOAT_EQ(clock.renderStepSeconds, 0.05f);
    EXPECT_EQ(clock.realDeltaMs, 1u);
}

TEST_F(GameClockTest, PauseAndResumeKeepTheSavedScale)
{
    GameClock clock;
    clock.timeScale = 0.5f;
    clock.pauseTimeScale();
    clock.pauseTimeScale();  // already paused: nothing
    EXPECT_EQ(clock.timeScale, 0.0f);
    EXPECT_EQ(clock.savedTimeScale, 0.5f);
    clock.resumeTimeScale();
    EXPECT_EQ(clock.timeScale, 0.5f);
    EXPECT_EQ(clock.savedTimeScale, 1.0f);
    clock.resumeTimeScale();  // running: nothing
    EXPECT_EQ(clock.timeScale, 0.5f);
}
