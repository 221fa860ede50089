// Backup and ranking files that carry a valid check code but hostile contents, files that fail
// their check, and paths that are not regular files: each is refused or brought into range with
// a log line naming the file, and a refused file is kept beside itself before a save replaces it.

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/RankingRecord.h"
#include "Game/Rules/ScoreManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
BackupRecord goodBackup()
{
    BackupRecord record;
    record.AreaIndex = 1;
    record.Scr = 1000;
    record.Date = "2024-04-16";
    record.Time = "12:00:00";
    record.dataSets.push_back({1, 2, 3, 0, "Goals_A.xml"});
    record.thisaurosNames = {"12Lumen"};
    record.completionMasks = {"0X1", "11"};
    return record;
}

RankingRecord goodRanking()
{
    RankingRecord record;
    record.date = "2024-04-16";
    record.time = "12:00:00";
    record.entries.resize(2);
    record.entries[0].value = 900;
    record.entries[0].name = "VERA";
    record.entries[1].value = 800;
    record.entries[1].name = "KYRIN";
    record.entries[1].red = 0.5f;
    return record;
}

// A record file with hostile contents: how the good record is changed, whether the reader refuses
// it (else it clamps), a piece of the line it logs (empty: it reads as it stands, without a
// line), and a check of what it kept.
template <typename Record>
struct HostileCase
{
    const char* what;
    void (*change)(Record&);
    bool refused;
    const char* logged;
    bool (*check)(const Record&);
};

// The good record changed as the case says and signed with a valid check code, written and read
// back: refused or clamped as the case says, with one line naming the file.
template <typename Record, typename Sign>
void expectReadAsTheCaseSays(const HostileCase<Record>& c, Record record, Sign sign, const std::string& path,
                             const CapturedLog& log)
{
    SCOPED_TRACE(c.what);
    c.change(record);
    sign(record);
    ASSERT_TRUE(record.write(path));
    const int before = log.count("\"" + path + "\"");
    Record read;
    EXPECT_EQ(read.load(path), !c.refused);
    EXPECT_EQ(read.isEmpty(), c.refused);
    // A record read as it stands (no piece of a line given) leaves no line; the others one.
    const bool plain = !c.refused && !*c.logged;
    EXPECT_EQ(log.count("\"" + path + "\""), before + (plain ? 0 : 1));
    if (!plain)
    {
        EXPECT_GE(log.count(c.logged), 1);
    }
    if (c.check)
    {
        EXPECT_TRUE(c.check(read));
    }
}

class RecordHostileFilesTest : public ::testing::Test
{
protected:
    ScratchFolder scratch{"record-hostile"};
    FixedDateTime now{2024, 4, 17, 9, 0, 0};
    CapturedLog log;
};

TEST_F(RecordHostileFilesTest, HostileBackupsAreRefusedOrClampedWithTheirFileNamed)
{
    const HostileCase<BackupRecord> cases[] = {
        {"a 10,000-character name", [](BackupRecord& r) { r.thisaurosNames[0] = std::string(10000, 'N'); }, true,
         "is refused", nullptr},
        {"a control character in a name", [](BackupRecord& r) { r.dataSets[0].GoalsFileName = "Goals\x01.xml"; },
         true, "is refused", nullptr},
        {"a 5,000-entry table", [](BackupRecord& r) { r.thisaurosNames.assign(5000, "T"); }, true,
         "more than 1000", nullptr},
        {"a mask of other characters", [](BackupRecord& r) { r.completionMasks[1] = "1Q"; }, true, "is refused",
         nullptr},
        {"a date that is not one", [](BackupRecord& r) { r.Date = "yesterday"; }, true, "not a date", nullptr},
        {"a date in the future", [](BackupRecord& r) { r.Date = "2099-01-01"; }, false, "lies in the future",
         [](const BackupRecord& r) { return r.Date == "2024-04-17" && r.Time == "09:00:00"; }},
        {"a negative score", [](BackupRecord& r) { r.Scr = -5000; }, false, "\"Scr\" -5000 taken as 0",
         [](const BackupRecord& r) { return r.Scr == 0; }},
        {"a negative telos level", [](BackupRecord& r) { r.Zizir = -1; }, false, "\"ZIZIR\" -1 taken as 0",
         [](const BackupRecord& r) { return r.Zizir == 0; }},
        {"a negative counter", [](BackupRecord& r) { r.AllTimeSoulsCounter = -7; }, false,
         "\"AllTimeSoulsCounter\" -7 taken as 0", [](const BackupRecord& r) { return r.AllTimeSoulsCounter == 0; }},
        {"a level index past any levels file", [](BackupRecord& r) { r.LevelIndex = 100000; }, true,
         "\"LevelIndex\" 100000 is above 10000", nullptr},
        {"a goal index past any goals file", [](BackupRecord& r) { r.dataSets[0].CurrentGoalIndex = 100000; }, true,
         "\"CurrentGoalIndex\" 100000 is above 10000", nullptr},
        {"the last save number before the wrap", [](BackupRecord& r) { r.sequence = 4294967295u; }, false, "",
         [](const BackupRecord& r) { return r.sequence == 4294967295u; }},
    };
    for (const HostileCase<BackupRecord>& c : cases)
        expectReadAsTheCaseSays(
            c, goodBackup(), [](BackupRecord& r) { r.Cod = r.computeCheckCode(); }, scratch / "hostile.xml", log);
    // A save number the game never writes is taken as none, aloud (it is kept beside the code).
    BackupRecord record = goodBackup();
    record.Cod = record.computeCheckCode();
    ASSERT_TRUE(record.write(scratch / "sequence.xml"));
    const std::string good = readWholeFile(scratch / "sequence.xml");
    for (const char* value : {"4294967296", "-1", "many"})
    {
        SCOPED_TRACE(value);
        std::string text = good;
        const std::string from = "<SEQUENCE Value=\"0\"";
        text.replace(text.find(from), from.size(), std::string("<SEQUENCE Value=\"") + value + "\"");
        writeWholeFile(scratch / "sequence.xml", text);
        BackupRecord read;
        EXPECT_TRUE(read.load(scratch / "sequence.xml"));
        EXPECT_EQ(read.sequence, 0u);
        EXPECT_EQ(log.count("sequence.xml\": \"SEQUENCE\" \"" + std::string(value) + "\" is no save number"), 1)
            << log.text();
    }
}

TEST_F(RecordHostileFilesTest, HostileRankingsAreRefusedOrClampedWithTheirFileNamed)
{
    const HostileCase<RankingRecord> cases[] = {
        {"a 5,000-entry table", [](RankingRecord& r) { r.entries.resize(5000); }, true, "more than 100", nullptr},
        {"a 10,000-character name", [](RankingRecord& r) { r.entries[0].name = std::string(10000, 'N'); }, true,
         "is refused", nullptr},
        {"a control character in a name", [](RankingRecord& r) { r.entries[0].name = "VE\x07RA"; }, true, "is refused",
         nullptr},
        {"a negative score", [](RankingRecord& r) { r.entries[1].value = -800; }, false, "the score -800 of entry 1",
         [](const RankingRecord& r) { return r.entries[1].value == 0; }},
        {"a negative colour", [](RankingRecord& r) { r.entries[1].red = -0.5f; }, false, "\"ColourR\" -0.5 taken as 0",
         [](const RankingRecord& r) { return r.entries[1].red == 0.0f; }},
        {"a date in the future", [](RankingRecord& r) { r.date = "2099-01-01"; }, false, "lies in the future",
         [](const RankingRecord& r) { return r.date == "2024-04-17"; }},
        {"a name that is not UTF-8", [](RankingRecord& r) { r.entries[1].name = "K\xC3YR\xE2\x82IN\x80"; }, false,
         "the name of entry 1 holds 4 byte(s) that are not UTF-8", [](const RankingRecord& r) {
             return r.entries[1].name == "K?YR??IN?";
         }},
        {"a UTF-8 name", [](RankingRecord& r) { r.entries[1].name = "K\xC3\xBCRA \xE6\x97\xA5"; }, false, "", [](const RankingRecord& r) {
             return r.entries[1].name == "K\xC3\xBCRA \xE6\x97\xA5";
         }},
    };
    for (const HostileCase<RankingRecord>& c : cases)
        expectReadAsTheCaseSays(
            c, goodRanking(), [](RankingRecord& r) { r.checkCode = r.computeCheckCode(); }, scratch / "hostile.xml", log);
    // A file that fails its check is refused aloud too.
    RankingRecord record = goodRanking();
    record.checkCode = record.computeCheckCode() + 1;
    ASSERT_TRUE(record.write(scratch / "altered.xml"));
    RankingRecord read;
    EXPECT_FALSE(read.load(scratch / "altered.xml"));
    EXPECT_EQ(log.count("altered.xml\" is refused: its check code does not match"), 1);

    // A valid ranking with a comment of 10 MB was read whole without a word: a record file past
    // the size the settings files are held to is left unread, as they are, with a line.
    const std::string padded = scratch / "padded.xml";
    ASSERT_TRUE(goodRanking().write(padded));
    std::string text = readWholeFile(padded);
    text.insert(text.find("<RANKING"), "<!--" + std::string(10 * 1024 * 1024, 'c') + "-->\n");
    writeWholeFile(padded, text);
    EXPECT_FALSE(read.load(padded));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(log.count("padded.xml\" is " + std::to_string(text.size()) + " bytes, more than the " +
                        std::to_string(XmlFile::largestKeptFile) + " such a file holds: it is left as it is and the "
                        "ranking is empty"),
              1)
        << log.text().substr(0, 2000);
}

TEST_F(RecordHostileFilesTest, ARefusedFileIsKeptBesideItselfBeforeASaveReplacesIt)
{
    HeldSingleton<ScoreManager> score;
    // A backup and a ranking whose check codes fail.
    BackupRecord backup = goodBackup();
    backup.Cod = backup.computeCheckCode() + 1;
    ASSERT_TRUE(backup.write(scratch / "Slot_0_Backup_0.xml"));
    const std::string refusedBackup = readWholeFile(scratch / "Slot_0_Backup_0.xml");
    RankingRecord ranking = goodRanking();
    ranking.checkCode = ranking.computeCheckCode() + 1;
    ASSERT_TRUE(ranking.write(scratch / "Slot_0_Ranking_0.xml"));
    const std::string refusedRanking = readWholeFile(scratch / "Slot_0_Ranking_0.xml");

    BackupManager backups(scratch.folder(), scratch.folder());
    EXPECT_TRUE(backups.slots[0][0].isEmpty());
    EXPECT_GE(log.count("Slot_0_Backup_0.xml\" is refused"), 1);
    backups.currentSlot = 0;
    ASSERT_TRUE(backups.save(false));
    EXPECT_EQ(readWholeFile(scratch / "Slot_0_Backup_0.xml.bad"), refusedBackup);
    BackupRecord saved;
    EXPECT_TRUE(saved.load(scratch / "Slot_0_Backup_0.xml"));

    ScoreManager rankings(scratch.folder());
    EXPECT_TRUE(rankings.rankingSlots[0][0].isEmpty());
    rankings.scoreTable = goodRanking().entries;
    ASSERT_TRUE(rankings.saveRanking());
    EXPECT_EQ(readWholeFile(scratch / "Slot_0_Ranking_0.xml.bad"), refusedRanking);
    RankingRecord savedRanking;
    EXPECT_TRUE(savedRanking.load(scratch / "Slot_0_Ranking_0.xml"));
    EXPECT_EQ(log.count("is kept as"), 2);
}

TEST_F(RecordHostileFilesTest, APipeOrAMissingFileInARecordsPlaceNeitherBlocksNorPassesSilently)
{
    // A pipe never written to would block a plain open for ever.
    ASSERT_EQ(mkfifo((scratch / "Slot_0_Ranking_0.xml").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((scratch / "Slot_0_Backup_0.xml").c_str(), 0644), 0);
    ScoreManager rankings(scratch.folder());
    EXPECT_TRUE(rankings.rankingSlots[0][0].isEmpty());
    EXPECT_GE(log.count("Slot_0_Ranking_0.xml\" could not be parsed"), 1);
    BackupManager backups(scratch.folder(), scratch.folder());
    EXPECT_TRUE(backups.slots[0][0].isEmpty());
    EXPECT_GE(log.count("Slot_0_Backup_0.xml\" could not be parsed"), 1);

    XmlDocument document;
    EXPECT_EQ(XmlFile::loadRoot(&document, scratch / "Deleted.xml", "PLANETS"), nullptr);
    EXPECT_EQ(log.count("Deleted.xml\" is missing"), 1);
}
} // namespace
