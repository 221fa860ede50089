// The physics corner of the test levels, without a window: its bodies are built from every kind
// of collision file, meet each other, and the ship's ray finds the body ahead of it.

#include "Game/States/Sandbox/PhysicsSandbox.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Scene/ModelObject.h"

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <gtest/gtest.h>

TEST(PhysicsSandboxTest, BodiesCollideAndTheShipsRayFindsOne)
{
    Singleton<GameClock>::create();
    Singleton<GameClock>::instance->logicStepSeconds = 0.01f;
    Singleton<PhysicsManager>::create();
    PhysicsManager& physics = *Singleton<PhysicsManager>::instance;
    {
        ModelObject ship("v0.mesh", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        PhysicsSandbox sandbox(&ship);
        EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), static_cast<int>(sandbox.getBodies().size()))
            << "every collision file gave a body";
        for (int step = 0; step < 300; ++step)
        {
            sandbox.fixedUpdate();
            physics.stepSimulation(0.01f);
        }
        EXPECT_GT(sandbox.getContactCount(), 0);
        EXPECT_TRUE(sandbox.rayHit());
    }
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 0);
    Singleton<PhysicsManager>::destroy();
    Singleton<GameClock>::destroy();
}
