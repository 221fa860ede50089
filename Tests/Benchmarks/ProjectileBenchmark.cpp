// Cost of the projectile pool. First, a shot from a warm pool (acquire, launch, colours, release)
// against one built from its file (file read, hull, rigid body); the goal is reuse at least 50
// times cheaper. Second, 1000 flying bolts through one logic step of the projectile manager, in
// milliseconds per step (reported; the world's physics step of the same bodies beside it).
// Run in a Release build, from anywhere (it reads the projectile files through the game's Bin/ folder):
// ProjectileBenchmark [steps]

#include "BenchmarkData.h"
#include "BenchmarkTiming.h"
#include "BenchmarkWorld.h"
#include "Game/Presentation/AltarBackdrop.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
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

const Ogre::ColourValue colour(0.4f, 0.8f, 1.0f, 1.0f);

Projectile* fire(ProjectileManager& manager, const Ogre::Vector3& place)
{
    return manager.createProjectile(nullptr, 1, place, Ogre::Quaternion::IDENTITY, 50.0f, colour);
}

// Milliseconds per bolt built from its file (and deleted again).
double buildCost(int count)
{
    return BenchmarkTiming::millisecondsPerCall(count, [](int i) {
        ProjectileManager manager;
        fire(manager, Ogre::Vector3(static_cast<float>(i), 0.0f, 0.0f));
    });
}

// Milliseconds per shot from the warm pool, handed back after each shot.
double reuseCost(int count)
{
    ProjectileManager manager;
    Projectile* bolt = fire(manager, Ogre::Vector3::ZERO);
    manager.getPool().release(bolt, 1);
    return BenchmarkTiming::millisecondsPerCall(count, [&manager](int i) {
        Projectile* shot = fire(manager, Ogre::Vector3(static_cast<float>(i % 100), 0.0f, 0.0f));
        manager.getPool().release(shot, 1);
    });
}
}

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    if (!BenchmarkData::enterGameFolder("ProjectileBenchmark", {ProjectileManager::typePath(1)}))
        return 1;
    BenchmarkWorld world(true);
    registerProjectileName("Projectile");

    const double built = buildCost(200);
    const double reused = reuseCost(20000);
    std::printf("Bolt from its file: %.4f ms; shot from the warm pool: %.5f ms; reuse %.0f x cheaper (goal >= 50)\n",
                built, reused, built / reused);

    {
        ProjectileManager manager;
        RandomGenerator& random = RandomGenerator::shared();
        for (int i = 0; i < 1000; ++i)
        {
            Projectile* bolt = fire(manager, random.randomVector(400.0f));
            bolt->setLinearVelocity(random.randomDirection() * 200.0f);
        }
        const BenchmarkTiming::StepCost cost = BenchmarkTiming::logicAndPhysicsSteps(
            steps, world.clock(), world.physics(), [&manager] { manager.update(); });
        std::printf("%zu active bolts: projectile manager logic step %.3f ms, physics step %.3f ms per step\n",
                    manager.getPool().getActive().size(), cost.logicMs, cost.physicsMs);
    }
    return 0;
}
