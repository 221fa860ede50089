// Ranking files: their check code, the written layout, reading back, rejection of altered files,
// the latest ranking and the rotation of a full slot.

#include "Game/Rules/RankingRecord.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "Internal/Game/Rules/RecordTestSupport.h"

#include <gtest/gtest.h>

namespace
{
RankingRecord example(bool withEntry)
{
    RankingRecord record;
    record.date = "2024-04-17";
    record.time = "12:34:56";
    if (withEntry)
    {
        ScoreEntry entry;
        entry.value = 1000;
        entry.date = "2024-04-17";
        entry.name = "ADA";
        entry.red = 0.5f;
        entry.green = 0.25f;
        entry.blue = 0.1f;
        record.entries.push_back(entry);
    }
    return record;
}

TEST(RankingRecordTest, CheckCodesMatchTheKnownVectors)
{
    EXPECT_EQ(RankingRecord().computeCheckCode(), 0);
    EXPECT_EQ(example(false).computeCheckCode(), 26546);
    EXPECT_EQ(example(true).computeCheckCode(), 43436);
}

TEST(RankingRecordTest, AWrittenFileHasItsLayoutAndReadsBackWhole)
{
    ScratchFolder scratch("ranking-layout");
    RankingRecord record = example(true);
    record.entries.push_back(record.entries.front());
    record.entries.back().value = -7;
    record.entries.back().red = 1.0f;
    record.entries.back().green = 0.14f;
    record.checkCode = record.computeCheckCode();
    ASSERT_TRUE(record.write(scratch / "r.xml"));
    EXPECT_EQ(readWholeFile(scratch / "r.xml"),
              "<?xml version=\"1.0\" ?>\n"
              "<RANKING>\n"
              "  <RankingData Date=\"2024-04-17\" Time=\"12:34:56\" Cod=\"" +
                  std::to_string(record.checkCode) +
                  "\" />\n"
                  "  <SCOREENTRIES Number=\"2\">\n"
                  "    <ScoreEntry Value=\"1000\" Date=\"2024-04-17\" Name=\"ADA\" ColourR=\"0.5\" ColourG=\"0.25\" "
                  "ColourB=\"0.1\" />\n"
                  "    <ScoreEntry Value=\"-7\" Date=\"2024-04-17\" Name=\"ADA\" ColourR=\"1\" ColourG=\"0.14\" "
                  "ColourB=\"0.1\" />\n"
                  "  </SCOREENTRIES>\n"
                  "</RANKING>\n");
    RankingRecord read;
    ASSERT_TRUE(read.load(scratch / "r.xml"));
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.date, record.date);
    EXPECT_EQ(read.time, record.time);
    EXPECT_EQ(read.checkCode, record.checkCode);
    EXPECT_EQ(read.entries[1].value, 0); // a negative score is taken as 0
    EXPECT_EQ(read.entries[1].name, "ADA");
    EXPECT_FLOAT_EQ(read.entries[1].green, 0.14f);
}

TEST(RankingRecordTest, AlteredOrIncompleteFilesAreRefused)
{
    ScratchFolder scratch("ranking-refused");
    RankingRecord record = example(true);
    record.checkCode = record.computeCheckCode();
    record.write(scratch / "good.xml");
    const std::string good = readWholeFile(scratch / "good.xml");
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string cases[] = {
        replaced("Cod=\"43436\"", "Cod=\"43437\""),      // code off by one
        replaced("Value=\"1000\"", "Value=\"1001\""),    // edited score
        replaced("Number=\"1\"", "Number=\"2\""),        // fewer entries than "Number"
        replaced(" ColourB=\"0.1\"", ""),                // missing attribute
        replaced("Cod=\"43436\"", "Cod=\"abc\""),        // unparsable code
        good.substr(0, good.size() / 2),                 // cut short
        "",
    };
    for (const std::string& text : cases)
    {
        writeWholeFile(scratch / "bad.xml", text);
        RankingRecord read;
        EXPECT_FALSE(read.load(scratch / "bad.xml")) << text;
        EXPECT_TRUE(read.isEmpty());
    }
    RankingRecord read;
    EXPECT_TRUE(read.load(scratch / "good.xml"));
    EXPECT_FALSE(read.load(scratch / "missing.xml"));
}

class RankingSlotTest : public ::testing::Test
{
protected:
    ScratchFolder scratch{"ranking-slot"};
    FixedDateTime now{2024, 4, 17, 12, 0, 0};

    void writeRanking(int index, const std::string& date, const std::string& time, int64_t value)
    {
        RankingRecord record;
        record.date = date;
        record.time = time;
        ScoreEntry entry;
        entry.value = value;
        record.entries.push_back(entry);
        record.checkCode = record.computeCheckCode();
        ASSERT_TRUE(record.write(scratch / ("Slot_0_Ranking_" + std::to_string(index) + ".xml")));
    }
    int64_t firstValueOf(int index)
    {
        RankingRecord record;
        record.load(scratch / ("Slot_0_Ranking_" + std::to_string(index) + ".xml"));
        return record.isEmpty() ? -1 : record.entries.front().value;
    }
};

TEST_F(RankingSlotTest, NoFilesGiveTheDefaultTable)
{
    ScoreManager score(scratch.folder());
    ASSERT_EQ(score.rankingSlots.size(), 1u);
    EXPECT_EQ(score.rankingSlots[0].size(), 4u);
    EXPECT_FALSE(score.hasRanking(0));
    score.loadCurrentTable();
    ASSERT_EQ(score.scoreTable.size(), 10u);
    for (size_t k = 0; k < 10; ++k)
        EXPECT_EQ(score.scoreTable[k].value, 50000 - 5000 * static_cast<int64_t>(k));
    EXPECT_EQ(score.scoreTable[0].date, "2024-04-17");
    EXPECT_FLOAT_EQ(score.scoreTable[1].red, 0.14f); // colour order 0, 2, 1, 3, ...
}

TEST_F(RankingSlotTest, TheLatestRankingWinsByDateThenTimeThenFileOrder)
{
    writeRanking(0, "2024-04-16", "23:59:59", 100);
    writeRanking(1, "2024-04-17", "08:00:00", 200);
    writeRanking(2, "2024-04-17", "09:00:00", 300);
    writeRanking(3, "2024-04-17", "09:00:00", 400);
    ScoreManager score(scratch.folder());
    ASSERT_TRUE(score.hasRanking(0));
    EXPECT_EQ(score.getLatestRanking(0)->entries.front().value, 300);
    score.loadCurrentTable();
    ASSERT_EQ(score.scoreTable.size(), 1u);
    EXPECT_EQ(score.scoreTable.front().value, 300);
}

TEST_F(RankingSlotTest, SavesFillTheFirstEmptyFileThenRotateAfterTheNewFileIsWritten)
{
    writeRanking(0, "2024-04-10", "10:00:00", 100);
    writeRanking(2, "2024-04-12", "10:00:00", 300);
    ScoreManager score(scratch.folder());
    score.scoreTable.assign(1, ScoreEntry());
    score.scoreTable[0].value = 500;
    ASSERT_TRUE(score.saveRanking());
    EXPECT_EQ(firstValueOf(1), 500);

    writeRanking(3, "2024-04-13", "10:00:00", 400);
    score.loadAllRankings();
    score.scoreTable[0].value = 600;
    ASSERT_TRUE(score.saveRanking());
    const int64_t expected[] = {500, 300, 400, 600};
    for (int index = 0; index < 4; ++index)
    {
        EXPECT_EQ(firstValueOf(index), expected[index]) << index;
        EXPECT_EQ(score.rankingSlots[0][static_cast<size_t>(index)].entries.front().value, expected[index]) << index;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "Slot_0_Ranking_New.xml"));
}

TEST_F(RankingSlotTest, AFailedWriteChangesNeitherFilesNorMemory)
{
    writeRanking(0, "2024-04-10", "10:00:00", 100);
    ScoreManager score(scratch.folder());
    // The target name is taken by a folder: the file cannot be created.
    std::filesystem::create_directory(scratch / "Slot_0_Ranking_1.xml");
    score.scoreTable.assign(1, ScoreEntry());
    EXPECT_FALSE(score.saveRanking());
    EXPECT_TRUE(score.rankingSlots[0][1].isEmpty());
    EXPECT_EQ(firstValueOf(0), 100);
}
} // namespace
