// What an AI unit pays out: the sums of points, souls, flashes and bonus showers, and the drops
// of a kill with the item manager's rules (the trial daimon's bonuses, the extra bonus of a high
// stage).

#include "Internal/Game/Units/UnitTestSupport.h"

#include "Game/Rules/LightColumns.h"
#include "Game/Units/Core/UnitRewards.h"

#include <limits>
#include <map>

namespace
{
// Pins how the two inputs combine: a value of 0 or more is used itself, a negative one falls back
// to the maximum life, and the result is held between 10 and 1e15 with the fraction dropped. So
// 10.7 pays 10, while -1 with a life of 4 is raised to 10.
TEST(UnitRewards, KillPoints)
{
    struct Case
    {
        float value, maximumLife;
        int64_t points;
    };
    for (const Case& c : {Case{-1.0f, 120.0f, 120}, Case{0.0f, 120.0f, 10}, Case{9.99f, 120.0f, 10},
                          Case{10.7f, 120.0f, 10}, Case{250.0f, 120.0f, 250},
                          // Both negative: no kill costs points.
                          Case{-1.0f, -500.0f, 10}, Case{-1.0f, 4.0f, 10},
                          Case{std::numeric_limits<float>::quiet_NaN(), 120.0f, 10},
                          Case{3.0e38f, 120.0f, static_cast<int64_t>(1.0e15f)}})
        EXPECT_EQ(UnitRewards::killPoints(c.value, c.maximumLife), c.points) << c.value << " / " << c.maximumLife;
}

TEST(UnitRewards, WeakPointPointsSoulsFlashesAndShowers)
{
    // Same fallback as for kills, but with both inputs negative the result is 100, not 10.
    EXPECT_EQ(UnitRewards::weakPointPoints(80.0f, 600.0f), 80);
    EXPECT_EQ(UnitRewards::weakPointPoints(-1.0f, 600.0f), 600);
    EXPECT_EQ(UnitRewards::weakPointPoints(-1.0f, -1.0f), 100);

    struct Souls
    {
        float size;
        int count;
    };
    // The counts fit a quarter of the size cut to a whole number and held to 1..12: 25 / 4 = 6.25
    // gives 6, 50 / 4 = 12.5 gives 12.
    for (const Souls& c : {Souls{0.0f, 1}, Souls{-3.0f, 1}, Souls{25.0f, 6}, Souls{50.0f, 12}, Souls{900.0f, 12}})
        EXPECT_EQ(UnitRewards::soulCount(c.size), c.count) << c.size;

    EXPECT_FLOAT_EQ(UnitRewards::flashScale(0.0f), 2.5f);
    EXPECT_FLOAT_EQ(UnitRewards::flashScale(1.0f), 2.5f);
    // 250.5 lies midway between 1 and 500, and 1.75 midway between 2.5 and 1, which fits a
    // straight fall between those ends.
    EXPECT_FLOAT_EQ(UnitRewards::flashScale(250.5f), 1.75f);
    EXPECT_FLOAT_EQ(UnitRewards::flashScale(1.0e9f), 1.0f);

    struct Shower
    {
        float life;
        int count;
    };
    // The counts fit one bonus per 20 life, rounded down: 59 gives 2, 60 gives 3. A life of 50
    // gives 0 rather than 2, so small units shower nothing, and huge lives stop at 250.
    for (const Shower& c : {Shower{50.0f, 0}, Shower{59.0f, 2}, Shower{60.0f, 3}, Shower{-80.0f, 0},
                            Shower{1.0e30f, 250}})
        EXPECT_EQ(UnitRewards::showerCount(c.life), c.count) << c.life;
}

class UnitDropTest : public UnitWorldTest
{
protected:
    // Returns a snapshot by value; a kind with no active item has no entry, and reading it with []
    // yields 0.
    std::map<int, int> activeItemsByKind() const
    {
        std::map<int, int> kinds;
        for (const auto& entry : items->getPool().getActive())
            ++kinds[entry.typeId];
        return kinds;
    }
};

TEST_F(UnitDropTest, TheTrialDaimonDropsOneTrialBonusPerBossCallAndOneMore)
{
    session->storyFlag = false;
    session->arcadeFlag = false;
    // Set before the daimon is made, since its vital layer is checked right after creation.
    goals->lightColumns->bossCalls = 3;
    auto daimon = makeAI(25, "DaimonTrial.xml");
    // Its weak points follow the boss calls: layers above 3 are gone.
    EXPECT_EQ(daimon->getCurrentVitalLayer(), 3);
    const std::map<int, int> before = activeItemsByKind();
    daimon->reportKillThird();
    std::map<int, int> after = activeItemsByKind();
    for (const auto& [kind, count] : before)
        after[kind] -= count;
    // 3 boss calls plus one.
    EXPECT_EQ(after[11], 4);
    // Its maximum life of 500 showers 25 simple bonuses; nothing else falls.
    EXPECT_EQ(after[12], 25);
    for (const auto& [kind, count] : after)
    {
        if (kind != 11 && kind != 12)
        {
            // The difference also goes negative if an earlier item vanished, so this catches
            // losses as well as extra drops.
            EXPECT_EQ(count, 0) << "kind " << kind;
        }
    }
}

TEST_F(UnitDropTest, AHighStageWithChargeDropsTheExtraBonusOnly)
{
    score->multiplierStage = 2;
    score->charge = 0.8f;
    // Moves the clock 20 s on, beyond the 10 s spacing of extra bonuses.
    advance(20000);
    auto hornet = makeAI(12, "Hornet.xml");
    const std::map<int, int> before = activeItemsByKind();
    hornet->reportKillThird();
    std::map<int, int> after = activeItemsByKind();
    for (const auto& [kind, count] : before)
        after[kind] -= count;
    EXPECT_EQ(after[10], 1);
    for (const auto& [kind, count] : after)
    {
        if (kind != 10)
        {
            EXPECT_EQ(count, 0) << "kind " << kind;
        }
    }

    // Within 10 s of the last extra bonus the same kill drops no extra bonus.
    const int extra = activeItemsByKind()[10];
    // The clock has not moved since the first kill, so the spacing still blocks the bonus.
    hornet->reportKillThird();
    EXPECT_EQ(activeItemsByKind()[10], extra);
}

TEST_F(UnitDropTest, KillsScoreAndSpawnSouls)
{
    PopulationController* population = Singleton<PopulationController>::instance;
    auto lancer = makeAI(10, "Lancer.xml");
    const int64_t scoreBefore = score->score;
    lancer->reportKillFirst();
    // Type 9 is the soul.
    EXPECT_EQ(population->lastUnitType, 9);
    EXPECT_EQ(population->lastCount, UnitRewards::soulCount(lancer->getMeanScale()));
    lancer->reportKillSecond();
    // The score was read before both reports, so the rise may come from either.
    EXPECT_GT(score->score, scoreBefore);
}
}
