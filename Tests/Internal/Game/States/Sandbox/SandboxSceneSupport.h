#pragma once
// What the sandbox tests in the real scene share: a clock on 10 ms logic and render steps with
// the render thread idle, the delayed-function queue, a physics world and the marker registry,
// each made only when no one else has made it.

#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"

struct SandboxScene
{
    SandboxScene() : clock(0.01f)
    {
        clock->logicStepSeconds = 0.01f;
        clock->logicStep = true;
        clock->renderIdle = true;
    }

    RenderStepClock clock;
    HeldSingleton<DelayedFunctionQueue> queue;
    HeldSingleton<PhysicsManager> physics;
    HeldSingleton<MarkerRegistry> markers;
};
