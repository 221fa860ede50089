// The item show of the test levels in the real scene under Xvfb: the row holds every item kind,
// the goals file's hollow matrix stands with its 26 blocks, three spawners stand beside the loop;
// the timer's shots break blocks, which leave their items.

#include "Game/States/Sandbox/ItemSandbox.h"
#include "Game/World/Items/Item.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Items/ItemRules.h"
#include "Game/World/LevelStructures/SpawnerManager.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/MarkerRegistry.h"
#include "Internal/Game/World/ElementTestSupport.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"
#include "Internal/GameEngine/Support/RenderStepClock.h"
#include "Internal/GameEngine/Support/SoftBodyPhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(ItemSandboxTest, RowMatrixAndSpawnersStandAndShotsBreakBlocks)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    RenderStepClock clock(0.05f); // given back as it was found
    clock->logicStep = true;
    clock->logicStepSeconds = 0.05f;
    clock->renderIdle = true;
    SoftBodyPhysics physics;
    HeldSingleton<DelayedFunctionQueue> queue;
    HeldSingleton<MarkerRegistry> registry;
    {
        TestElement ship; // the shots' source; it flies nowhere here
        ItemSandbox sandbox(&ship, nullptr);
        std::set<int> kinds;
        for (const auto& entry : sandbox.getItems()->getPool().getActive())
            kinds.insert(entry.typeId);
        EXPECT_EQ(kinds.size(), static_cast<size_t>(ItemRules::kindCount));
        EXPECT_EQ(sandbox.getBlocks()->getPool().getActive().size(), 26u);
        EXPECT_EQ(sandbox.getSpawners()->getPool().getActive().size(), 3u);

        const uint32_t start = clock->gameMs;
        for (int pass = 0; pass < 400; ++pass) // 20 s
        {
            clock->gameMs += 50;
            sandbox.fixedUpdate();
            physics->stepSimulation(0.05f);
            sandbox.update();
        }
        EXPECT_GT(sandbox.getShots(), 0);
        // Broken blocks are recycled; each left its item (gas or a simple extra bonus) just now.
        EXPECT_LT(sandbox.getBlocks()->getPool().getActive().size(), 26u);
        const auto& created = sandbox.getItems()->getLastCreationTimes();
        EXPECT_GT(std::max(created[7], created[12]), start);
        const Item* dropped = sandbox.getItems()->getLastItem();
        ASSERT_TRUE(dropped);
        Ogre::Vector3 position;
        EXPECT_GT(dropped->getPosition(position).x, 60.0f); // at the matrix beside the loop
    }
}
