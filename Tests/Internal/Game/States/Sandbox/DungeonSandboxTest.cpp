// The dungeon of the test levels in the real scene under Xvfb: built from its goals file, the
// shots light the entrance knocker, fail and then solve the door's puzzle, break the key stones
// whose keys open the vault, and pay souls to the souls stone; the show then builds again.

#include "Game/Rules/GoalManager.h"
#include "Game/States/Sandbox/DungeonSandbox.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/World/LevelStructures/Knocker.h"
#include "Game/World/LevelStructures/KnockerManager.h"
#include "Game/World/LevelStructures/Totem.h"
#include "Game/World/LevelStructures/TotemManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/Prompter.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "SandboxSceneSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(DungeonSandboxTest, ShotsOpenTheEntranceThePuzzleAndTheVaultAndPaySouls)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    SandboxScene scene;
    RenderStepClock& clock = scene.clock;
    HeldSingleton<PhysicsManager>& physics = scene.physics;
    // The HUD's warnings (the puzzle's failed try) show in the game's log.
    CapturedLog log;
    {
        WorldDrivers drivers;
        DungeonSandbox sandbox(nullptr, drivers);
        TotemManager& totems = *Singleton<TotemManager>::instance;
        KnockerManager& knockers = *Singleton<KnockerManager>::instance;
        ASSERT_EQ(totems.getDungeonTotems().size(), 7u);
        ASSERT_NE(sandbox.getDoor(), nullptr);
        ASSERT_NE(sandbox.getVault(), nullptr);
        EXPECT_EQ(sandbox.getVault()->getPrompter()->getShownText().asUTF8(), "|||");
        const KnockerPuzzle* entrance = knockers.findPuzzle(totems.getDungeonTotems().front());
        ASSERT_NE(entrance, nullptr);
        Knocker* entranceKnocker = entrance->knockers.front();
        const KnockerPuzzle* door = knockers.findPuzzle(sandbox.getDoor());
        ASSERT_NE(door, nullptr);
        ASSERT_EQ(door->knockers.size(), 3u);

        auto run = [&](float seconds) {
            for (int pass = 0; pass < static_cast<int>(seconds * 100.0f); ++pass)
            {
                clock->gameMs += 10;
                physics->stepSimulation(0.01f);
                drivers.update();
                drivers.updateFrame();
                sandbox.update();
            }
        };
        run(4.0f);
        EXPECT_TRUE(entranceKnocker->isLit());
        EXPECT_TRUE(totems.getDungeonTotems().front()->anyLinkHasIterationsLeft() ||
                    entrance->solveCount == 1);
        run(6.0f);
        EXPECT_GE(log.count("HUD: showWarning("), 1);
        EXPECT_EQ(door->state, 1);
        EXPECT_EQ(door->solveCount, 1);
        run(10.0f);
        const std::vector<int>& events = Singleton<GoalManager>::instance->events;
        EXPECT_NE(std::find(events.begin(), events.end(), 2015), events.end());
        EXPECT_EQ(sandbox.getVault()->getPrompter()->getShownText().asUTF8(), "");
        EXPECT_LT(sandbox.getSoulsStone()->getSoulsRemaining(), 40);
        run(DungeonSandbox::cycleSeconds - 19.0f);
        EXPECT_EQ(sandbox.getBuilds(), 2);
        EXPECT_EQ(totems.getDungeonTotems().size(), 7u);
    }
}
