// Cost of the pooled world managers. First, handing out a pooled asteroid again (acquire, reset,
// release) against building one from its template file (file read, hull, rigid body); the goal
// is reuse at least 100 times cheaper. Second, a field of 500 asteroids (populate caps at 300,
// the other 200 loaded one by one) through one logic step, one streaming pass and one physics
// step, in milliseconds per step; the goal is under 2 ms, a fifth of the 10 ms step. The
// yardstick beside it is the physics step of the same world alone.
// Run in a Release build, from anywhere (it reads the asteroid templates through the game's Bin/ folder):
// WorldPoolBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidFieldRules.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Elements/ElementPool.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{
using BenchmarkTiming::Clock;
using BenchmarkTiming::millisecondsSince;

const std::string templatePath = AsteroidField::templatePath(0);

// Milliseconds per asteroid built from the template and deleted again.
double buildCost(int count)
{
    return BenchmarkTiming::millisecondsPerCall(count, [](int i) {
        delete new Asteroid(templatePath, Ogre::Vector3(static_cast<float>(i), 0.0f, 0.0f), 500.0f, 450.0f);
    });
}

// Milliseconds per pooled asteroid handed out (acquire and reset) and taken back (release).
double reuseCost(int count)
{
    ElementPool pool(4);
    Asteroid* asteroid = new Asteroid(templatePath, Ogre::Vector3::ZERO, 500.0f, 450.0f);
    pool.add(asteroid, 0);
    pool.release(asteroid, 0);
    return BenchmarkTiming::millisecondsPerCall(count, [&pool](int i) {
        Element* element = pool.acquire(0);
        const Ogre::Vector3 place(static_cast<float>(i), 0.0f, 0.0f);
        element->reset(nullptr, &place, &Ogre::Quaternion::IDENTITY);
        pool.release(element, 0);
    });
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    if (!BenchmarkData::enterGameFolder("WorldPoolBenchmark", {AsteroidField::templatePath(0), AsteroidField::templatePath(1),
                                                                AsteroidField::templatePath(3)}))
        return 1;
    BenchmarkWorld world(true);
    GameClock* clock = &world.clock();

    const double built = buildCost(200);
    const double reused = reuseCost(20000);
    std::printf("Asteroid from its template: %.4f ms; pooled acquire + reset + release: %.5f ms; reuse %.0f x cheaper (goal >= 100)\n",
                built, reused, built / reused);

    {
        AsteroidManager field;
        field.populate(500, 2000.0f, 10.0f, 10.0f);
        RandomGenerator& random = RandomGenerator::shared();
        for (int i = 0; i < 200; ++i)
        {
            const int size = i % 3;
            const float radius = field.getSizeRadius()[static_cast<size_t>(size)];
            field.loadAsteroid(size, i % 3, Ogre::Vector3(random.uniform(-0.8f, 0.8f) * radius,
                                                          random.uniform(-0.8f, 0.8f) * radius,
                                                          random.uniform(-0.8f, 0.8f) * radius));
        }
        size_t count = 0;
        for (const ElementPool& pool : field.getPools())
            count += pool.getActive().size();
        if (count == 0)
        {
            std::fprintf(stderr, "WorldPoolBenchmark: no asteroid was built from the templates (see the log)\n");
            return 1;
        }
        AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
        PhysicsManager* physics = &world.physics();
        // Two physics steps and a rendered pass turn the new asteroids solid.
        for (int step = 0; step < 3; ++step)
        {
            clock->gameMs += 10;
            physics->stepSimulation(0.01f);
            field.update();
            field.updateFrame();
        }
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        const Ogre::Vector3 velocity(0.0f, 0.0f, 300.0f);
        double fieldMs = 0.0;
        double physicsMs = 0.0;
        for (int step = 0; step < steps; ++step)
        {
            clock->gameMs += 10;
            point += velocity * 0.01f;
            backdrop->place(point, velocity);
            Clock::time_point start = Clock::now();
            field.update();
            field.stream();
            fieldMs += millisecondsSince(start);
            start = Clock::now();
            physics->stepSimulation(0.01f);
            physicsMs += millisecondsSince(start);
        }
        std::printf("%zu asteroids: logic step + streaming pass %.3f ms, physics step %.3f ms, together %.3f ms per step "
                    "(goal < 2 ms); the world's own physics step is %.0f %% of it\n",
                    count, fieldMs / steps, physicsMs / steps, (fieldMs + physicsMs) / steps,
                    100.0 * physicsMs / (fieldMs + physicsMs));
    }
    return 0;
}
