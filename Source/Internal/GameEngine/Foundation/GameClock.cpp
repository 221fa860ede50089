/*
 * Turns the performance counter into real and game time and decides on each pass whether to take a
 * render step, a logic step, both or neither. update measures the capped real delta, scales it to
 * game time, calls decideSteps and then counts the outcome, and these parts rely on that order.
 * Rendering is paced by real time and can go on at time scale 0, while logic is paced by game
 * time. GameClockWait applies the same rules to tell how long the next step is away.
 */
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/GameClockWait.h"

#include "GameEngine/Foundation/Singleton.h"

#include "Platform/LocalDateTime.h"
#include "Platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t startMs = 60000;
constexpr uint32_t maximumDeltaMs = 50;
constexpr uint32_t renderIntervalMs = 8;
constexpr float logicQuantumSeconds = 0.01f;
constexpr float maximumStepSeconds = 0.05f;
constexpr float statisticsPeriodSeconds = 0.2f;
}

uint32_t GameClock::currentGameMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

// Carries upwards unit by unit: 59 s 990 ms plus 20 ms becomes 1 min 0 s 10 ms.
void ClockTime::advance(uint32_t deltaMs)
{
    if (deltaMs == 0)
        return;
    milliseconds += static_cast<int>(deltaMs);
    while (milliseconds >= 1000)
    {
        milliseconds -= 1000;
        ++seconds;
    }
    while (seconds >= 60)
    {
        seconds -= 60;
        ++minutes;
    }
    while (minutes >= 60)
    {
        minutes -= 60;
        ++hours;
    }
}

GameClock::GameClock()
{
    msPerTick = 1000.0f / static_cast<float>(Platform::queryPerformanceFrequency());
    baseCounter = Platform::queryPerformanceCounter();
    counterMsExact = readCounterMs();
    counterMs = static_cast<uint32_t>(counterMsExact);
    const LocalDateTime date = LocalDateTime::now();
    season = seasonOf(date.month, date.day);
}

int GameClock::seasonOf(int month, int day)
{
    if ((month == 10 && day == 31) || (month == 11 && day <= 2))
        return 0;
    if ((month == 12 && day >= 23) || (month == 1 && day == 1))
        return 2;
    return -1;
}

// Milliseconds since baseCounter in 64-bit integers: a single-precision conversion would lose
// resolution after about 4.7 hours, and 32 bits overflow after about 49 days.
uint64_t GameClock::readCounterMs() const
{
    const int64_t ticks = Platform::queryPerformanceCounter() - baseCounter;
    if (ticks <= 0)
        return 0;
    // Whole seconds and the remainder are converted apart so that the multiplication by 1000 stays
    // small. At 10,000,000 ticks per second, 25,000,000 ticks give 2000 + 500 = 2500 ms.
    const int64_t frequency = std::max<int64_t>(1, Platform::queryPerformanceFrequency());
    const uint64_t whole = static_cast<uint64_t>(ticks / frequency) * 1000u;
    const uint64_t part = static_cast<uint64_t>(ticks % frequency) * 1000u / static_cast<uint64_t>(frequency);
    return whole + part;
}

void GameClock::update()
{
    const uint64_t now = readCounterMs();
    const uint64_t previous = now < counterMsExact ? 0 : counterMsExact;
    const uint64_t delta = (now - previous) * speedFactor;
    // A pass adds at most 50 ms, speed factor included. After a stall of 300 ms at factor 1 the
    // other 250 are dropped, because counterMsExact still moves up to now.
    realDeltaMs = static_cast<uint32_t>(std::min<uint64_t>(delta, maximumDeltaMs));
    counterMsExact = now;
    counterMs = static_cast<uint32_t>(now);

    realMs += realDeltaMs;

    // A negative time scale would run game time backwards through unsigned fields; it counts as 0.
    const float scaled = static_cast<float>(realDeltaMs) * std::max(0.0f, timeScale);
    realDeltaSeconds = static_cast<float>(realDeltaMs) * 0.001f;
    gameDeltaSeconds = scaled * 0.001f;

    // The part below a millisecond is carried over, or slow motion would lose time. At scale 0.25,
    // two passes of 10 ms make 2.5 and then 3.0, so gameMs moves by 2 and then by 3.
    gameMsFraction += scaled;
    const float whole = std::trunc(gameMsFraction);
    gameDeltaMs = static_cast<uint32_t>(whole);
    gameMsFraction -= whole;
    gameMs += gameDeltaMs;

    decideSteps();

    realTime.advance(realDeltaMs);
    gameTime.advance(gameDeltaMs);

    updateStatistics();
}

namespace
{
// Real milliseconds (before the speed factor) until the game time owed reaches a logic quantum;
// UINT64_MAX while game time stands still.
uint64_t realMsToNextLogicStep(const GameClock& clock)
{
    if (clock.timeScale <= 0.0f)
        return UINT64_MAX;
    // With an empty accumulator and 6 ms since the last logic step, 4 game ms are missing. A
    // carried fraction of 0.5 and a time scale of 0.5 turn that into (4 - 0.5) / 0.5 = 7 real ms.
    const float owedMs = (logicQuantumSeconds - clock.logicAccumulator) * 1000.0f -
                         static_cast<float>(clock.gameMs - clock.lastLogicStepGameMs);
    const float neededGameMs = std::ceil(owedMs);
    if (neededGameMs <= 0.0f)
        return 0;
    return static_cast<uint64_t>(std::max(0.0f, std::ceil((neededGameMs - clock.gameMsFraction) / clock.timeScale)));
}
}

// Follows the rules of GameClock::decideSteps.
int64_t GameClockWait::microsecondsToNextStep(const GameClock& clock)
{
    const uint32_t sinceRender = clock.realMs - clock.lastRenderStepRealMs;
    const bool renderThreadRunning = clock.renderStateSource && clock.renderStateSource->load() != 0;
    uint64_t realMsToStep = UINT64_MAX;
    // After a frame hand-off with time running, the next step is a logic step, however late.
    const bool logicFirst = renderThreadRunning && clock.awaitingLogicStep && clock.timeScale != 0.0f;
    if (clock.renderIdle && !logicFirst)
        realMsToStep = sinceRender >= renderIntervalMs ? 0 : renderIntervalMs - sinceRender;
    // With a frame average of 16 ms, 14 ms since the last frame and a logic pass of 3 ms, a due
    // logic step waits 16 + 1 - 14 = 3 ms. The extra 1 takes it past the average, where the
    // unsigned test in decideSteps lets logic run.
    uint64_t toLogic = realMsToNextLogicStep(clock);
    // A due logic step still waits when the next frame is expected sooner than a logic pass
    // takes; it comes once that frame is overdue.
    if (toLogic == 0 && renderThreadRunning && !clock.awaitingLogicStep &&
        clock.averageRenderMs - sinceRender <= clock.averageLogicPassMs)
        toLogic = clock.averageRenderMs + 1 - sinceRender;
    realMsToStep = std::min(realMsToStep, toLogic);
    if (realMsToStep == UINT64_MAX)
        return longestMicroseconds;
    const uint64_t speed = std::max<uint32_t>(1, clock.speedFactor);
    // Rounded up so that the wait does not end early: 5 ms at speed factor 2 need 3 counter ms.
    const uint64_t targetMs = clock.counterMsExact + (realMsToStep + speed - 1) / speed;
    const int64_t ticks = Platform::queryPerformanceCounter() - clock.baseCounter;
    const int64_t frequency = std::max<int64_t>(1, Platform::queryPerformanceFrequency());
    const int64_t nowMicroseconds = (ticks / frequency) * 1000000 + (ticks % frequency) * 1000000 / frequency;
    const int64_t wait = static_cast<int64_t>(targetMs) * 1000 - nowMicroseconds;
    return std::clamp(wait, shortestMicroseconds, longestMicroseconds);
}

// Without a render thread the two steps are decided apart and may share a pass. With one, a pass
// takes at most one step, and after a render step no other render step comes before a logic step.
// That rule is lifted at time scale 0, where the logic step might never fall due.
void GameClock::decideSteps()
{
    const float gameElapsed = static_cast<float>(gameMs - lastLogicStepGameMs) * 0.001f;
    const uint32_t sinceRender = realMs - lastRenderStepRealMs;
    const bool renderDue = sinceRender >= renderIntervalMs && renderIdle;
    const bool logicDue = gameElapsed + logicAccumulator >= logicQuantumSeconds;
    const bool renderThreadRunning = renderStateSource && renderStateSource->load() != 0;

    bool render = false;
    bool logic = false;
    if (!renderThreadRunning)
    {
        render = renderDue;
        logic = logicDue;
    }
    else if (awaitingLogicStep && timeScale != 0.0f)
    {
        if (logicDue)
        {
            logic = true;
            awaitingLogicStep = false;
        }
    }
    else
    {
        // logicStep still holds the previous pass's result here, so realDeltaMs is the length of a
        // pass that ran logic. Old average and new value weigh the same: 4 and 10 give 7.
        if (logicStep)
            averageLogicPassMs = (realDeltaMs + averageLogicPassMs) / 2;
        if (renderDue)
        {
            render = true;
            awaitingLogicStep = true;
        }
        else if (logicDue && averageRenderMs - sinceRender > averageLogicPassMs)
        {
            // Unsigned on purpose: a frame later than its average wraps to a large value.
            logic = true;
        }
        else
        {
            awaitingLogicStep = false;
        }
    }

    if (render)
        takeRenderStep(sinceRender);
    else
        skipRenderStep();
    if (logic)
        takeLogicStep(gameElapsed);
    else
        skipLogicStep();
}

void GameClock::takeRenderStep(uint32_t sinceRender)
{
    renderStepSeconds = std::min(static_cast<float>(sinceRender) * 0.001f, maximumStepSeconds);
    renderStep = renderStepSeconds > 0.0f;
    lastRenderStepRealMs = realMs;
}

void GameClock::skipRenderStep()
{
    renderStepSeconds = 0.0f;
    renderStep = false;
}

void GameClock::takeLogicStep(float gameElapsed)
{
    // With 0.004 s left over and 0.021 s elapsed, the step is two quanta, 0.02 s, and 0.005 s
    // stays for the next one. Time beyond 0.05 s is dropped, so a slow pass cannot pile up logic
    // work.
    logicAccumulator = std::min(logicAccumulator + gameElapsed, maximumStepSeconds);
    logicStepSeconds = logicQuantumSeconds * std::floor(logicAccumulator / logicQuantumSeconds);
    logicAccumulator -= logicStepSeconds;
    logicStep = logicStepSeconds > 0.0f;
    lastLogicStepGameMs = gameMs;
}

void GameClock::skipLogicStep()
{
    logicStepSeconds = 0.0f;
    logicStep = false;
}

void GameClock::updateStatistics()
{
    statsSeconds += realDeltaSeconds;
    passCount += 1.0f;
    if (renderStepSeconds > 0.0f)
        renderStepCount += 1.0f;
    if (logicStepSeconds > 0.0f)
        logicStepCount += 1.0f;
    if (statsSeconds >= statisticsPeriodSeconds)
    {
        passesPerSecond = passCount / statisticsPeriodSeconds;
        renderStepsPerSecond = renderStepCount / statisticsPeriodSeconds;
        logicStepsPerSecond = logicStepCount / statisticsPeriodSeconds;
        passCount = renderStepCount = logicStepCount = 0.0f;
        statsSeconds -= statisticsPeriodSeconds;
    }
}

void GameClock::reset()
{
    realDeltaMs = 0;
    gameMs = startMs;
    gameDeltaMs = 0;
    // Reading the counter again keeps the time before the reset out of the next update's delta.
    counterMsExact = readCounterMs();
    counterMs = static_cast<uint32_t>(counterMsExact);
    inputCaptureRealMs = realMs;
    lastRenderStepRealMs = startMs;
    lastLogicStepGameMs = startMs;
    averageRenderMs = 0;
    averageLogicPassMs = 0;
    realTime = ClockTime();
    gameTime = ClockTime();
    renderIdle = true;
    logicStep = true;
    renderStep = true;
    awaitingLogicStep = false;
    speedFactor = 1;
    gameMsFraction = 0.0f;
    realDeltaSeconds = gameDeltaSeconds = renderStepSeconds = logicStepSeconds = maximumStepSeconds;
    logicAccumulator = 0.0f;
    timeScale = savedTimeScale = 1.0f;
    statsSeconds = passCount = passesPerSecond = 0.0f;
    renderStepCount = renderStepsPerSecond = logicStepCount = logicStepsPerSecond = 0.0f;
}

void GameClock::pauseTimeScale()
{
    // A second pause must not save the 0 set by the first, or resuming would leave time stopped.
    if (timeScale != 0.0f)
    {
        savedTimeScale = timeScale;
        timeScale = 0.0f;
    }
}

void GameClock::resumeTimeScale()
{
    // A scale set to another value during the pause is kept: resuming acts only while the scale is
    // still 0.
    if (timeScale == 0.0f)
    {
        timeScale = savedTimeScale;
        savedTimeScale = 1.0f;
    }
}
