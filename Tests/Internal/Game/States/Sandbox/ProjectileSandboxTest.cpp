// The projectile show of the test levels in the shared window under Xvfb: every type of the
// firing order is built at set-up, a full round of shots is fired without reading a file again
// (every shot comes from the pool), the dummies stand as target units, and the sandbox leaves the
// drivers as it found them.

#include "Game/States/Sandbox/ProjectileSandbox.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "GameEngine/Managers/Subsystems/BillboardChainPool.h"
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
class ShipPlayer : public Player
{
public:
    ShipPlayer() : Player("ShipPlayer", 0, 0, 0) {}
    void addUnit(Unit*, UnitAgent*) override {}
};
}

TEST(ProjectileSandboxTest, ARoundOfShotsComesFromThePool)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    GameClock& clock = *Singleton<GameClock>::instance;
    const GameClock savedClock = clock;
    clock.logicStepSeconds = 0.01f;
    clock.renderStepSeconds = 0.01f;
    clock.renderIdle = true;
    clock.renderStep = true;
    const bool ownQueue = !Singleton<DelayedFunctionQueue>::instance;
    if (ownQueue)
        Singleton<DelayedFunctionQueue>::create();
    Singleton<PhysicsManager>::create();
    Singleton<MarkerRegistry>::create();
    {
        ShipPlayer player;
        UnitHuman ship(&player, "..//XML//Sandbox//Ship.xml", &Ogre::Vector3::ZERO, &Ogre::Quaternion::IDENTITY);
        ASSERT_TRUE(ship.isBuilt());
        WorldDrivers drivers;
        {
            ProjectileSandbox sandbox(&ship, drivers);
            ProjectileManager& projectiles = *sandbox.getProjectiles();
            const std::vector<int>& order = ProjectileSandbox::firingOrder();
            EXPECT_TRUE(projectiles.getPool().getActive().empty());
            std::set<int> freeTypes;
            for (const ElementPool::Entry& entry : projectiles.getPool().getFree())
                freeTypes.insert(entry.typeId);
            for (int type : order)
                EXPECT_EQ(freeTypes.count(type), 1u) << type;
            EXPECT_EQ(Singleton<UnitManager>::instance->getTargets().size(),
                      static_cast<size_t>(ProjectileSandbox::dummyCount));
            EXPECT_EQ(drivers.updateOrder.size(), 2u);

            const int built = projectiles.getBuiltCount();
            const uint32_t roundMs = ProjectileSandbox::shotIntervalMs * static_cast<uint32_t>(order.size());
            // As in the game, each pass hands a frame to the render thread first: the shots are
            // made while it draws (the white holes' four long turbulent ribbons outgrow their
            // chain pool then) and their changes are settled when the frame is.
            GraphicsManager* graphics = GraphicsTestEnvironment::graphics();
            DelayedFunctionQueue& queue = *Singleton<DelayedFunctionQueue>::instance;
            for (uint32_t ms = 0; ms <= roundMs + 10; ms += 10)
            {
                clock.gameMs += 10;
                clock.renderStep = true;
                graphics->renderFrame();
                sandbox.fixedUpdate();
                drivers.update();
                drivers.updateFrame();
                graphics->syncWithRenderThread();
                queue.run();
            }
            EXPECT_EQ(sandbox.getShotsFired(), static_cast<int>(order.size()));
            EXPECT_EQ(projectiles.getBuiltCount(), built);
            EXPECT_EQ(projectiles.getReusedCount(), sandbox.getShotsFired());

            // Unstoppables (type 9, with a prompter) built anew while a frame is drawn.
            const int reused = projectiles.getReusedCount();
            clock.renderStep = true;
            graphics->renderFrame();
            for (int i = 0; i < 3; ++i)
                EXPECT_NE(projectiles.createProjectile(&ship, 9, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                                       60.0f, Ogre::ColourValue::White),
                          nullptr);
            EXPECT_EQ(projectiles.getBuiltCount() + projectiles.getReusedCount(), built + reused + 3);
            EXPECT_GT(projectiles.getBuiltCount(), built);
            graphics->syncWithRenderThread();
            queue.run();
            const int longTurbulence = RibbonTrailKind::LongTurbulence;
            EXPECT_EQ(graphics->getChainSet(longTurbulence)->getNumberOfChains(),
                      graphics->getChainFreeMask(longTurbulence).size());
            EXPECT_EQ(graphics->getGlContextHandOver().getRefusedTurns(), 0);
            projectiles.recycleAll();
        }
        EXPECT_TRUE(drivers.updateOrder.empty());
        EXPECT_TRUE(drivers.shiftSteps.empty());
        EXPECT_EQ(Singleton<ProjectileManager>::instance, nullptr);
    }
    Singleton<MarkerRegistry>::destroy();
    Singleton<PhysicsManager>::destroy();
    if (ownQueue)
        Singleton<DelayedFunctionQueue>::destroy();
    clock = savedClock;
}
