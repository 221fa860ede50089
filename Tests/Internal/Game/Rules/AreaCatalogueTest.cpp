// The catalogue's level counts, completion ratios and the all-complete check, as the progress
// wheels read them.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

namespace
{
// These tests fix how a catalogue counts levels, rates an area's completion and decides that all
// is complete. The helper builds an area from a completion text, a limbus flag and one level per
// secondary flag, and each test pushes such areas into a catalogue and queries it. The text and
// the level list are independent here, so the tests of the text pass no levels at all.
Area area(const std::string& completion, bool limbus, std::vector<bool> secondary)
{
    Area result;
    result.completion = completion;
    result.limbus = limbus;
    for (bool flag : secondary)
    {
        Level level;
        level.secondary = flag;
        result.levels.push_back(level);
    }
    return result;
}
}

TEST(AreaCatalogueTest, CompletionRatioCountsDoneAmongCountedLevels)
{
    struct Case
    {
        std::string completion;
        float ratio;
    };
    // An X counts neither as done nor as open: "1X00" has one done among three counted, 1/3. With
    // nothing to count, as in "X" or the empty text, the ratio is 1.
    const Case cases[] = {{"10X", 0.5f}, {"11X", 1.0f}, {"X", 1.0f}, {"", 1.0f}, {"000", 0.0f}, {"1X00", 1.0f / 3.0f}};
    for (const Case& c : cases)
    {
        AreaCatalogue catalogue;
        catalogue.areas.push_back(area(c.completion, false, {}));
        EXPECT_FLOAT_EQ(catalogue.getCompletionRatio(0), c.ratio) << c.completion;
    }
    AreaCatalogue catalogue;
    catalogue.areas.push_back(area("000", false, {}));
    // An index outside the areas, on either side, gives 1 like an area with nothing to count.
    EXPECT_FLOAT_EQ(catalogue.getCompletionRatio(-1), 1.0f);
    EXPECT_FLOAT_EQ(catalogue.getCompletionRatio(1), 1.0f);
}

TEST(AreaCatalogueTest, LevelCountsSeparateLimbusAndSecondaryLevels)
{
    AreaCatalogue catalogue;
    catalogue.areas.push_back(area("11", false, {false, true}));
    catalogue.areas.push_back(area("1", true, {true, false, false}));
    catalogue.areas.push_back(area("110", false, {false, false, true}));
    EXPECT_EQ(catalogue.countLevels(), 8);
    EXPECT_EQ(catalogue.countLimbusLevels(), 3);
    // The limbus area's secondary level is already counted with the limbus.
    EXPECT_EQ(catalogue.countSecondaryLevels(), 2);
    // Complete areas need their primary levels' runs finished, and then strings without a '0'.
    HeldSingleton<GoalManager> goals;
    int file = 0;
    for (Area& each : catalogue.areas)
        for (Level& level : each.levels)
        {
            level.goalsFile = "Goals" + std::to_string(file++) + ".xml";
            MissionRun run;
            run.fileName = level.goalsFile;
            run.records.resize(1);
            run.records[0].status = 4;
            // The runs follow the order of the levels, so run 0 belongs to the first area's first
            // level, a primary one.
            goals->missionManager.runs.push_back(run);
        }
    // All eight runs are finished, but area 2 still has the '0' of "110".
    EXPECT_FALSE(catalogue.isAllComplete());
    catalogue.areas[2].completion = "11X";
    EXPECT_TRUE(catalogue.isAllComplete());
    goals->missionManager.runs[0].records[0].status = 1;
    EXPECT_FALSE(catalogue.isAllComplete());
}

TEST(AreaCatalogueTest, CompletedLevelsAreTheOnesOfTheCompletionText)
{
    AreaCatalogue catalogue;
    catalogue.areas.push_back(area("1X01", false, {}));
    catalogue.areas.push_back(area("", false, {}));
    EXPECT_EQ(catalogue.countCompletedLevels(0), 2);
    EXPECT_EQ(catalogue.countCompletedLevels(1), 0);
    // An index outside the areas counts 0 levels here, although its ratio is 1.
    EXPECT_EQ(catalogue.countCompletedLevels(2), 0);
    EXPECT_EQ(catalogue.countCompletedLevels(-1), 0);
}
