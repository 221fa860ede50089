// The test bodies of the test levels, without a window: every component of the fixture gets a
// body, they fall onto the static floor and stay on it, and the timer's hits tint one and then
// kill it, which makes it vanish and leave the world.

#include "Game/States/Sandbox/BodiesSandbox.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Physics/Component.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

TEST(BodiesSandboxTest, BodiesFallOntoTheFloorAndTheTimerHitsAndKillsOne)
{
    Singleton<GameClock>::create();
    Singleton<GameClock>::instance->logicStepSeconds = 0.01f;
    Singleton<PhysicsManager>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    {
        BodiesSandbox sandbox;
        ASSERT_EQ(sandbox.getBodies().size(), 14u);
        EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 14);
        Component* floor = sandbox.find("Floor");
        Component* target = sandbox.find("Spheroid");
        ASSERT_TRUE(floor && target);
        const float floorTop = floor->getWorldPosition().y + 0.5f;
        const auto run = [&](float seconds) {
            for (int step = 0; step < static_cast<int>(seconds * 100.0f + 0.5f); ++step)
            {
                sandbox.fixedUpdate();
                physics.stepSimulation(0.01f);
            }
        };
        const float twinStart = sandbox.find("Twin")->getWorldPosition().y;
        run(4.5f);
        for (Component* body : sandbox.getBodies())
            if (body != floor)
            {
                EXPECT_GT(body->getWorldPosition().y, floorTop - 0.05f) << body->getCollisionModelFileName();
            }
        EXPECT_LT(sandbox.find("Twin")->getWorldPosition().y, twinStart - 10.0f);
        EXPECT_LT(target->getLife(), target->getMaximumLife());
        EXPECT_GT(target->getColour().r, 0.0f);
        run(2.0f);
        EXPECT_FALSE(target->isAlive());
        EXPECT_TRUE(target->isDestroyed());
        EXPECT_FALSE(target->getBody()->isInWorld());
    }
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 0);
    Singleton<PhysicsManager>::destroy();
    Singleton<GameClock>::destroy();
}
