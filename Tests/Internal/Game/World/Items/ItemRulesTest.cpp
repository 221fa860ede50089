// The item rules that are plain arithmetic: the kind table, awards and extra-bonus values in
// 64-bit truncating arithmetic, message text ids and focus sizes, the area walk of alternative
// markers (with no area at all), thisauros stages and gauge percentages.

#include "Game/World/Items/ItemRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ItemRulesTest, KindTableGivesFilesAndTexts)
{
    struct Case
    {
        int kind;
        const char* file;
        int text;
    };
    // The last two cases lie just outside the table on either side and give an empty file name and
    // text id -1. EXPECT_STREQ compares the characters, so a null pointer would not pass for the
    // empty name.
    const Case cases[] = {{0, "ItemMarker.xml", 290},      {3, "ItemThisauros.xml", 293},
                          {11, "ItemExtraBonusTrial.xml", 300}, {13, "ItemKey.xml", 302},
                          {15, "ItemAddon1.xml", 304},     {18, "ItemOmega.xml", 414},
                          {-1, "", -1},                    {19, "", -1}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(ItemRules::fileName(c.kind), c.file) << c.kind;
        EXPECT_EQ(ItemRules::textId(c.kind), c.text) << c.kind;
    }
    // Text ids are no fixed offset from the kind: kind 3 has 293, but kind 11 has 300 and kind 13
    // has 302. Id 301 lies between those and must belong to no kind.
    std::set<int> texts;
    for (int kind = 0; kind < ItemRules::kindCount; ++kind)
        texts.insert(ItemRules::textId(kind));
    EXPECT_EQ(texts.count(301), 0u);
}

TEST(ItemRulesTest, AwardsAndExtraBonusValuesTruncate)
{
    // In mode 1 the award is (columns + 1) * 50, so 3 columns give 200 and none gives 50. Mode 0
    // ignores the columns and gives 1000.
    EXPECT_EQ(ItemRules::standardAward(1, 3), 200);
    EXPECT_EQ(ItemRules::standardAward(1, 0), 50);
    EXPECT_EQ(ItemRules::standardAward(0, 3), 1000);
    // Columns beyond 32 bits still compute in 64 bits.
    EXPECT_EQ(ItemRules::standardAward(1, 5000000000LL), (5000000000LL + 1) * 50);

    struct Case
    {
        int kind;
        int mode;
        int64_t columns;
        int64_t cycles;
        int64_t value;
    };
    // Kind 10 is worth 30 * (n + 1), where n is the columns in mode 1 and the cycles in mode 0: 2
    // columns give 90, 3 cycles give 120. Kind 12 gives 20 * (columns + 1) in mode 1. Kind 5 is no
    // extra bonus and gives 0.
    const Case cases[] = {{10, 1, 2, 7, 90},  {10, 0, 2, 0, 30},  {10, 0, 0, 3, 120}, {11, 1, 0, 9, 50},
                          {11, 2, 9, 1, 100}, {12, 1, 1, 5, 40},  {12, 1, 0, 0, 20},  {12, 0, 9, 9, 100},
                          {12, 1, 3, 0, 80},  {10, 1, 0, 0, 30},  {5, 1, 3, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemRules::extraBonusValue(c.kind, c.mode, c.columns, c.cycles), c.value)
            << c.kind << " mode " << c.mode;
}

TEST(ItemRulesTest, MessageTextIdsAndFocus)
{
    // Ids count from 4000, so 4137 gives text 137. Both 3999 and -5 give 0, but -1 is kept as it
    // is.
    const int cases[][2] = {{4000, 0}, {3999, 0}, {5000, 999}, {-1, -1}, {4137, 137}, {4262, 262}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ItemRules::messageTextId(c[0]), c[1]) << c[0];
    EXPECT_FLOAT_EQ(ItemRules::messageFocusSize(137), 70.0f);
    EXPECT_FLOAT_EQ(ItemRules::messageFocusSize(262), 40.0f);
    EXPECT_FLOAT_EQ(ItemRules::messageFocusSize(265), 40.0f);
    EXPECT_FLOAT_EQ(ItemRules::messageFocusSize(266), 0.0f);
    EXPECT_FLOAT_EQ(ItemRules::messageFocusSize(-1), 0.0f);
}

TEST(ItemRulesTest, AlternativeMarkersWalkTheAreas)
{
    struct Case
    {
        int alternatives;
        int areas;
        int current;
        int area;
    };
    // The walk takes one step per alternative. With 3 areas and current area 2 it starts at 1: no
    // step stays at 1, one step reaches 2.
    const Case cases[] = {
        {2, 3, 0, 2}, // start 0, then 1, then 2
        {1, 3, 0, 1}, {3, 3, 0, 1}, // area 0 is skipped: 2 -> 0 -> 1
        {1, 3, 2, 2}, // from the area before the current one
        {0, 3, 2, 1}, {5, 1, 0, 0}, {1, 1, 0, 0},
        {3, 0, 4, 0}, // no area: the walk is skipped instead of dividing by zero
        {0, 0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ItemRules::nextArea(c.alternatives, c.areas, c.current), c.area)
            << c.alternatives << " alternatives over " << c.areas << " areas from " << c.current;
}

TEST(ItemRulesTest, ThisaurosStagesAndGaugePercent)
{
    // Only exactly 2 and 4 collected change the stage; -1 stands for no change.
    EXPECT_EQ(ItemRules::thisaurosStage(2), 1);
    EXPECT_EQ(ItemRules::thisaurosStage(4), 2);
    for (int count : {0, 1, 3, 5, 11, 12})
        EXPECT_EQ(ItemRules::thisaurosStage(count), -1) << count;
    EXPECT_EQ(ItemRules::gaugePercent(1.0f), 100);
    // The percentage is cut off, not rounded: 99.8 reads 99. Results are held within 0 to 100, so
    // -1.5 reads 0 and not -1.
    EXPECT_EQ(ItemRules::gaugePercent(0.998f), 99);
    EXPECT_EQ(ItemRules::gaugePercent(0.0f), 0);
    EXPECT_EQ(ItemRules::gaugePercent(1.5f), 100);
    EXPECT_EQ(ItemRules::gaugePercent(-0.015f), 0);
    EXPECT_EQ(ItemRules::gaugePercent(-2.0f), 0);

    const auto& names = ItemRules::thisaurosNames();
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(ItemRules::thisaurosTexts().size(), 12u);
    // A set drops duplicates, so twelve entries mean twelve different names. Collected records are
    // restored from a backup by name, which two equal names would confuse.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 12u);
    for (const std::string& name : names)
        EXPECT_TRUE(name.size() == 4 || name.size() == 5) << name;
}
