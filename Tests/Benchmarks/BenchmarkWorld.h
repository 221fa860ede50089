#pragma once
// The world the game-object benchmarks build in, for as long as it lives: the random generator,
// the clock on 10 ms logic steps and the physics world, and, for the world elements that report
// to it, the altar backdrop; destroyed again in the reverse order.

#include "Game/Presentation/AltarBackdrop.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

class BenchmarkWorld
{
public:
    explicit BenchmarkWorld(bool withBackdrop) : backdrop(withBackdrop)
    {
        Singleton<RandomGenerator>::create();
        Singleton<GameClock>::create();
        clock().logicStepSeconds = 0.01f;
        Singleton<PhysicsManager>::create();
        if (backdrop)
            Singleton<AltarBackdrop>::create();
    }
    ~BenchmarkWorld()
    {
        if (backdrop)
            Singleton<AltarBackdrop>::destroy();
        Singleton<PhysicsManager>::destroy();
        Singleton<GameClock>::destroy();
        Singleton<RandomGenerator>::destroy();
    }
    BenchmarkWorld(const BenchmarkWorld&) = delete;
    BenchmarkWorld& operator=(const BenchmarkWorld&) = delete;

    GameClock& clock() const { return *Singleton<GameClock>::instance; }
    PhysicsManager& physics() const { return *Singleton<PhysicsManager>::instance; }

private:
    bool backdrop;
};
