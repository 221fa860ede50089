#pragma once
// The one clock of the game. Read once per pass of the main loop, it keeps real and game time
// in milliseconds and decides whether the pass is a render step, a logic step or neither.
// Every other subsystem reads its fields directly; times are milliseconds unless a field says
// seconds. Logic thread only.

#include <atomic>
#include <cstdint>

// Hours, minutes, seconds and milliseconds of a running time.
struct ClockTime
{
    ClockTime() = default;
    ClockTime(int hours, int minutes, int seconds, int milliseconds)
        : hours(hours), minutes(minutes), seconds(seconds), milliseconds(milliseconds)
    {
    }
    virtual ~ClockTime() = default;
    ClockTime(const ClockTime&) = default;
    ClockTime& operator=(const ClockTime&) = default;

    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;

    // Adds milliseconds and carries into seconds, minutes and hours; hours grow without bound.
    void advance(uint32_t deltaMs);
};

class GameClock
{
public:
    GameClock();

    void update();
    void reset();
    void pauseTimeScale();
    void resumeTimeScale();
    ClockTime getGameTime() const { return gameTime; }
    // The shared clock's game time in milliseconds; 0 when there is no clock (tools, early
    // set-up, tests without one).
    static uint32_t currentGameMs();

    uint32_t realMs = 60000;
    uint32_t realDeltaMs = 0;
    uint32_t gameMs = 60000;
    uint32_t gameDeltaMs = 0;
    uint32_t counterMs = 0;
    uint32_t inputCaptureRealMs = 60000;
    uint32_t lastRenderStepRealMs = 60000;
    uint32_t lastLogicStepGameMs = 60000;
    uint32_t averageRenderMs = 0;
    uint32_t averageLogicPassMs = 0;
    ClockTime realTime;
    ClockTime gameTime;
    bool renderIdle = true;
    bool logicStep = true;
    bool renderStep = true;
    bool awaitingLogicStep = false;
    uint32_t speedFactor = 1;
    float gameMsFraction = 0.0f;
    float realDeltaSeconds = 0.05f;
    float gameDeltaSeconds = 0.05f;
    float renderStepSeconds = 0.05f;
    float logicStepSeconds = 0.05f;
    float logicAccumulator = 0.0f;
    float timeScale = 1.0f;
    float savedTimeScale = 1.0f;
    float statsSeconds = 0.0f;
    float passCount = 0.0f;
    float passesPerSecond = 0.0f;
    float renderStepCount = 0.0f;
    float renderStepsPerSecond = 0.0f;
    float logicStepCount = 0.0f;
    float logicStepsPerSecond = 0.0f;
    float msPerTick = 1.0f;
    int64_t baseCounter = 0;
    int season = -1;

    // The graphics manager's render state (0 no render thread, 1 idle, 2 frame requested,
    // 4 frame finished). The graphics manager points this at its atomic state while it exists
    // and sets it back to null before it goes; null reads as 0. The clock only reads it.
    const std::atomic<uint32_t>* renderStateSource = nullptr;

    // Counter milliseconds since baseCounter at full 64-bit resolution; counterMs is its low
    // 32 bits. Deltas are taken from this, so they stay exact however long the game runs.
    uint64_t counterMsExact = 0;

    // Season mark of a date: 0 from 31 October to 2 November, 2 from 23 December to
    // 1 January, -1 otherwise.
    static int seasonOf(int month, int day);

private:
    uint64_t readCounterMs() const;
    void decideSteps();
    void takeRenderStep(uint32_t sinceRender);
    void skipRenderStep();
    void takeLogicStep(float gameElapsed);
    void skipLogicStep();
    void updateStatistics();
};
