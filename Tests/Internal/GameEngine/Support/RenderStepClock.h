#pragma once
// A test's hold on the game clock for code stepped once per render step: creates the clock
// singleton when no test has, makes every pass a render step of the given length, and on
// destruction gives the clock back as it found it (or destroys the clock it created).

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

class RenderStepClock
{
public:
    explicit RenderStepClock(float renderStepSeconds) : ownsClock(!Singleton<GameClock>::instance)
    {
        if (ownsClock)
            Singleton<GameClock>::create();
        clock = Singleton<GameClock>::instance;
        saved = *clock;
        clock->renderStep = true;
        clock->renderStepSeconds = renderStepSeconds;
    }
    ~RenderStepClock()
    {
        *clock = saved;
        if (ownsClock)
            Singleton<GameClock>::destroy();
    }
    RenderStepClock(const RenderStepClock&) = delete;
    RenderStepClock& operator=(const RenderStepClock&) = delete;

    GameClock* operator->() const { return clock; }

private:
    bool ownsClock;
    GameClock* clock = nullptr;
    GameClock saved;
};
