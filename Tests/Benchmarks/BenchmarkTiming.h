#pragma once
// The timing the pool benchmarks share: milliseconds since a start, the mean cost of one call
// over a run of calls, and a run of logic steps of a manager each followed by a physics step of
// the world, with the game clock moved on by 10 ms a step and the mean cost of either part per step.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <chrono>

namespace BenchmarkTiming
{
using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds per call of call(i), i from 0 to count - 1 (count at least 1).
template <typename Call>
double millisecondsPerCall(int count, Call call)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i)
        call(i);
    return millisecondsSince(start) / count;
}

struct StepCost
{
    double logicMs = 0.0;
    double physicsMs = 0.0;
};

// logicStep runs the manager's logic step; steps is at least 1.
template <typename LogicStep>
StepCost logicAndPhysicsSteps(int steps, GameClock& clock, PhysicsManager& physics, LogicStep logicStep)
{
    StepCost total;
    for (int step = 0; step < steps; ++step)
    {
        clock.gameMs += 10;
        Clock::time_point start = Clock::now();
        logicStep();
        total.logicMs += millisecondsSince(start);
        start = Clock::now();
        physics.stepSimulation(0.01f);
        total.physicsMs += millisecondsSince(start);
    }
    total.logicMs /= steps;
    total.physicsMs /= steps;
    return total;
}
}
