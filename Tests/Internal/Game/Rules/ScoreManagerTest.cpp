// The hit chain, multiplier stages, charge and levels of the score manager, on the game clock.

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace
{
class ScoreManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("score-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        clock->gameMs = 100000;
        clock->gameDeltaSeconds = 0.0f;
        score = std::make_unique<ScoreManager>(folder.string() + "/");
        score->resetRun();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Game time moves on by seconds; one pass of the score manager runs with that frame.
    void pass(float seconds)
    {
        clock->gameMs += static_cast<uint32_t>(seconds * 1000.0f + 0.5f);
        clock->gameDeltaSeconds = seconds;
        score->update();
    }
    void wait(float seconds) { clock->gameMs += static_cast<uint32_t>(seconds * 1000.0f + 0.5f); }

    HeldSingleton<GameClock> clock;
    HeldSingleton<SessionManager> session;
    HeldSingleton<HudManager> hud;
    HeldSingleton<NotificationLog> log;
    std::filesystem::path folder;
    std::unique_ptr<ScoreManager> score;
};

TEST_F(ScoreManagerTest, LevelThresholdsAreCubesOf125)
{
    EXPECT_EQ(score->getThreshold(0), 0);
    EXPECT_EQ(score->getThreshold(1), 125);
    EXPECT_EQ(score->getThreshold(3), 3375);
    EXPECT_EQ(score->getThreshold(100), 125000000);
    EXPECT_EQ(score->currentRankingSlot, 0);
    EXPECT_EQ(score->difficulty, 1);
}

TEST_F(ScoreManagerTest, ChainChargeAndMultiplierFollowTheHits)
{
    // First hit: chain 1, points as given, charge 0.4; the HUD gets its pop-up.
    score->registerHit(10, true);
    EXPECT_EQ(score->chainCount, 1u);
    EXPECT_EQ(score->chainPoints, 10);
    EXPECT_EQ(score->score, 10);
    EXPECT_FLOAT_EQ(score->charge, 0.4f);
    ASSERT_EQ(hud->scorePopups.size(), 1u);
    EXPECT_EQ(hud->scorePopups.back().points, 10);
    EXPECT_EQ(hud->scorePopups.back().multiplier, 1);
    EXPECT_FLOAT_EQ(hud->scorePopups.back().values[1], -1.0f);

    // Two more in the same pass: 0.8, then 1.0 exactly, which raises the stage for that hit.
    score->registerHit(10, true);
    EXPECT_EQ(score->multiplierStage, 0);
    score->registerHit(10, true);
    EXPECT_FLOAT_EQ(score->charge, 1.0f);
    EXPECT_EQ(score->multiplierStage, 1);
    EXPECT_EQ(score->transition, 1);
    EXPECT_EQ(score->score, 40);
    EXPECT_EQ(score->chainCount, 3u);

    // The rise lasts 0.5 s and settles at 0.75; then the charge drains 0.5 per second.
    pass(0.25f);
    EXPECT_EQ(score->transition, 1);
    pass(0.25f);
    EXPECT_EQ(score->transition, 0);
    EXPECT_FLOAT_EQ(score->charge, 0.75f);
    pass(0.5f);
    EXPECT_FLOAT_EQ(score->charge, 0.5f);

    // Drained to 0: the chain ends, the stage falls and refills to 1, settling at 0.5.
    pass(1.0f);
    EXPECT_EQ(score->chainCount, 0u);
    EXPECT_EQ(score->chainPoints, 0);
    EXPECT_EQ(score->multiplierStage, 0);
    EXPECT_EQ(score->transition, 2);
    EXPECT_FLOAT_EQ(score->charge, 1.0f);
    // While it falls, hits score nothing and leave the last hit time alone.
    const uint32_t lastHit = score->lastHitTime;
    score->registerHit(10, true);
    EXPECT_EQ(score->score, 40);
    EXPECT_EQ(score->lastHitTime, lastHit);
    pass(0.5f);
    EXPECT_EQ(score->transition, 0);
    EXPECT_FLOAT_EQ(score->charge, 0.5f);
}

TEST_F(ScoreManagerTest, TheStageRisesOnlyOnAChainedHitAtExactlyFullCharge)
{
    struct Case
    {
        float charge;
        float secondsSinceLastHit;
        int stageBefore;
        int stageAfter;
    };
    const Case cases[] = {
        {0.6f, 0.5f, 0, 1},     // 0.6 + 0.4 is clamped to exactly 1.0
        {0.5999f, 0.5f, 0, 0},  // 0.9999: no rise
        {1.0f, 2.5f, 0, 0},     // late hit: not chained, no rise even at full charge
        {1.0f, 2.0f, 1, 2},     // exactly 2.0 s still chains
        {1.0f, 0.1f, 2, 2},     // stage 2 stays, no transition
    };
    for (const Case& c : cases)
    {
        score->resetRun();
        score->registerHit(1, false);
        wait(c.secondsSinceLastHit);
        score->multiplierStage = c.stageBefore;
        score->charge = c.charge;
        score->registerHit(1, true);
        EXPECT_EQ(score->multiplierStage, c.stageAfter) << c.charge << " " << c.secondsSinceLastHit;
        EXPECT_EQ(score->transition, c.stageAfter != c.stageBefore ? 1 : 0) << c.charge;
        // A late hit keeps the count and still adds its points to the chain.
        EXPECT_EQ(score->chainCount, c.secondsSinceLastHit > 2.0f ? 1u : 2u);
        EXPECT_EQ(score->chainPoints, 1 + (c.stageAfter + 1));
    }
    // Two charged hits 0.5 s apart: 0.4, then 0.4 - 0.25 + 0.4.
    score->resetRun();
    score->registerHit(1, true);
    pass(0.5f);
    score->registerHit(1, true);
    EXPECT_FLOAT_EQ(score->charge, 0.55f);
}

TEST_F(ScoreManagerTest, LevelsRiseWithTheScoreOnlyUnderTheStoryFlag)
{
    session->storyFlag = true;
    score->registerHit(999, false);
    EXPECT_EQ(score->level, 1u);
    wait(5.0f);
    score->registerHit(3375 - 999, false);
    EXPECT_EQ(score->level, 3u);
    EXPECT_EQ(hud->levelRecords.size(), 1u);
    EXPECT_EQ(hud->levelRecords.back().level, 3u);
    // Its text on the message area: ScoreManagerWorldTest.

    score->level = 100;
    score->registerHit(1000000000, false);
    EXPECT_EQ(score->level, 100u);

    session->storyFlag = false;
    score->resetRun();
    score->registerHit(1000000, false);
    EXPECT_EQ(score->level, 1u);
}

TEST_F(ScoreManagerTest, TheScoreSaturatesAndNegativeValuesScoreNothing)
{
    score->score = ScoreManager::maximumScore - 5;
    score->registerHit(10, false);
    EXPECT_EQ(score->score, ScoreManager::maximumScore);
    score->registerHit(ScoreManager::maximumScore, false);
    EXPECT_EQ(score->score, ScoreManager::maximumScore);

    // A negative value once read as an overflow and set the maximum.
    score->resetRun();
    score->score = 500;
    score->registerHit(-100, true);
    EXPECT_EQ(score->score, 500);
    score->registerHit(INT64_MIN, false);
    EXPECT_EQ(score->score, 500);
}

TEST_F(ScoreManagerTest, TheHundredthChainedHitAndEveryOneAfterShowNotification21)
{
    for (int hit = 1; hit <= 99; ++hit)
    {
        score->registerHit(1, false);
        wait(1.0f);
    }
    EXPECT_FALSE(log->entries[21].shown);
    score->registerHit(1, false);
    EXPECT_EQ(score->chainCount, 100u);
    EXPECT_TRUE(log->entries[21].shown);
    EXPECT_EQ(log->entries[21].titleText, 376);
    EXPECT_EQ(log->entries[21].dataText, 402);
    // Queued for display once: every later hit marks it again, which only refreshes its texts.
    EXPECT_EQ(log->pending, (std::vector<int>{21}));
    log->pending.clear();
    wait(1.0f);
    score->registerHit(1, false);
    EXPECT_TRUE(log->entries[21].shown);
    EXPECT_TRUE(log->pending.empty());
}

TEST_F(ScoreManagerTest, ScoresEnterTheWorkingTableAndTheAnonymousEntryIsRenamed)
{
    score->loadCurrentTable(); // no files: the default table
    ASSERT_EQ(score->scoreTable.size(), 10u);
    EXPECT_EQ(score->scoreTable.front().value, 50000);
    EXPECT_EQ(score->scoreTable.back().value, 5000);

    score->score = 5000; // equal to the lowest: no entry
    EXPECT_FALSE(score->tryEnterScore());
    EXPECT_EQ(score->newEntryIndex, -1);

    session->firstColour = Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1.0f);
    score->score = 60000;
    EXPECT_TRUE(score->tryEnterScore());
    EXPECT_EQ(score->newEntryIndex, 0);
    EXPECT_EQ(score->scoreTable.front().name, "Anon");
    EXPECT_FLOAT_EQ(score->scoreTable.front().green, 0.3f);
    EXPECT_EQ(score->scoreTable.back().value, 10000);

    score->score = 47000;
    EXPECT_TRUE(score->tryEnterScore());
    EXPECT_EQ(score->newEntryIndex, 2);
    score->renameAnonymousEntry("ZED");
    EXPECT_EQ(score->scoreTable[0].name, "ZED");
    EXPECT_EQ(score->scoreTable[2].name, "Anon");

    score->currentRankingSlot = -1;
    EXPECT_FALSE(score->tryEnterScore());
}
} // namespace
