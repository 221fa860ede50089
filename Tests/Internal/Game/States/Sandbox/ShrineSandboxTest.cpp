// The altar corner of the test levels in the real scene under Xvfb: the shrine comes a few seconds
// in, in story play with its two gates, shows the collected thisauros, and its wheel runs through
// its phases into the final show; the burst waits for the ship to come within 4000 units, and
// the boss call comes once, 10 s into the whirl.

#include "Game/Rules/GoalManager.h"
#include "Game/States/Sandbox/ShrineSandbox.h"
#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Players/HumanPlayer.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Landmarks/GateManager.h"
#include "Game/World/Items/ItemManager.h"
#include "Game/World/Landmarks/Milestone.h"
#include "Game/World/Landmarks/Shrine.h"
#include "Game/World/Landmarks/ShrineManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/Prompter.h"
#include "Internal/GameEngine/Support/GraphicsTestEnvironment.h"
#include "SandboxSceneSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ShrineSandboxTest, TheWheelRunsTheFinalShowToOneBossCall)
{
    ASSERT_NE(GraphicsTestEnvironment::graphics(), nullptr);
    SandboxScene scene;
    RenderStepClock& clock = scene.clock;
    {
        HumanPlayer player("Pilot", 0, 0, 0, 0);
        // Far from the wheel (6300 units) until the show has started.
        const Ogre::Vector3 far(-2000.0f, 0.0f, 450.0f);
        UnitHuman ship(&player, "..//XML//Sandbox//Ship.xml", &far, &Ogre::Quaternion::IDENTITY);
        WorldDrivers drivers;
        ShrineSandbox sandbox(&ship, drivers);
        ShrineManager* shrines = sandbox.getShrines();
        ASSERT_NE(std::find(drivers.updateOrder.begin(), drivers.updateOrder.end(), shrines),
                  drivers.updateOrder.end());
        auto run = [&](float seconds) {
            for (int pass = 0; pass < static_cast<int>(seconds * 100.0f + 0.5f); ++pass)
            {
                clock->gameMs += 10;
                clock->realMs += 10;
                sandbox.fixedUpdate();
                drivers.update();
                drivers.updateFrame();
            }
        };
        run(0.01f);
        run(ShrineSandbox::buildDelayMs * 0.001f - 0.1f);
        EXPECT_EQ(sandbox.getShrine(), nullptr);
        run(0.2f);
        Shrine* shrine = sandbox.getShrine();
        ASSERT_NE(shrine, nullptr);
        EXPECT_EQ(Singleton<GateManager>::instance->getPool().getActive().size(), 2u);
        const std::vector<Prompter*>& prompters = shrine->getThisaurosPrompters();
        const auto& records = Singleton<ItemManager>::instance->getThisaurosRecords();
        for (const int index : ShrineSandbox::collectedRecords)
            EXPECT_EQ(prompters[static_cast<size_t>(index)]->getShownText(),
                      records[static_cast<size_t>(index)].displayText);
        EXPECT_EQ(prompters[1]->getState(), Prompter::Idle);
        Milestone* wheel = shrine->getProgressWheel();
        ASSERT_NE(wheel, nullptr);
        EXPECT_EQ(wheel->phase, Milestone::Gears);

        // Gears, lighting and spin-up; then the swarm, which stays while the ship keeps away.
        run(20.0f);
        EXPECT_EQ(wheel->phase, Milestone::Spinning);
        EXPECT_FLOAT_EQ(wheel->getSwarmState(), 1.0f);
        ship.setPosition(Ogre::Vector3(1000.0f, 0.0f, 450.0f));
        run(0.1f);
        EXPECT_FLOAT_EQ(wheel->getSwarmState(), 0.0f);
        run(5.0f);
        EXPECT_FLOAT_EQ(wheel->getWhirlState(), 0.0f);
        GoalManager* goals = Singleton<GoalManager>::instance;
        EXPECT_TRUE(goals->bossFights.empty());
        EXPECT_FALSE(shrines->hasBusyCentrepiece());
        run(11.0f);
        EXPECT_EQ(goals->bossFights, std::vector<int>{Milestone::bossUnitType});
        EXPECT_TRUE(shrines->hasBusyCentrepiece());
    }
}
