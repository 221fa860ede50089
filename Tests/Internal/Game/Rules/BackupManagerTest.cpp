// Backups: their check code, the written layout with its spacers, reading back, refusal of
// altered or inconsistent files, the latest backup, the fill and shift orders of a slot.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

namespace
{
// These tests check a backup from the single record up to the slot of three that the manager
// keeps. Records are filled, signed with a check code over their contents, written as XML and read
// back, and a file that was altered or contradicts itself must come back as an empty record. The
// slot tests put such files into a scratch folder, build a manager on it and compare the files,
// their pictures and the records in memory after each save. A record must be signed after its last
// change, or reading refuses it.
BackupRecord sampleRecord(int64_t score)
{
    BackupRecord record;
    record.AreaIndex = 1;
    record.LevelIndex = 2;
    record.ArmorIndex = 1;
    record.AllTimeAIPwnagesCounter = 40;
    record.CurrentSoulsCounter = 4005;
    record.Shl = 3;
    record.Dif = 2;
    record.Ext = 1;
    record.Lvl = 7;
    record.Zizir = 1;
    record.Scr = score;
    record.Date = "2024-04-17";
    record.Time = "12:34:56";
    record.dataSets.push_back({2, 3, 4, 5, "Goals_A.xml"});
    record.thisaurosNames = {"12Lumen", "Sable"};
    // Three masks and one data set make the indexes above valid: AreaIndex may run from 0 to 2,
    // and CurrentDataSetIndex can only be 0. The tests of inconsistent records step just outside
    // these limits.
    record.completionMasks = {"0X101", "11", "X"};
    // The code covers the values set above, so it is computed last. A test that changes a covered
    // value afterwards has to compute it again before writing.
    record.Cod = record.computeCheckCode();
    return record;
}

TEST(BackupRecordTest, CheckCodesFollowTheRecordsContents)
{
    BackupRecord reset;
    EXPECT_EQ(reset.computeCheckCode(), 32);

    // One term at a time on top of the reset record (S = 16): each moves the code as its
    // weight says, computed by hand.
    auto codeOf = [](int64_t v) { return (2 * (v - (v / 2014) * 1007)) % 1000000; };
    // The fields are set on one record and never cleared, so each expected sum holds the earlier
    // terms too. For the first one, 16 + 1938 + 23419 = 25373; 25373 / 2014 is 12 in whole
    // numbers, 12 x 1007 = 12084 is taken off, and the remaining 13289 doubled gives 26578.
    BackupRecord record;
    record.Time = "12:34:56"; // 114 x 17
    record.Date = "2024-04-17"; // 2129 x 11
    EXPECT_EQ(record.computeCheckCode(), codeOf(16 + 1938 + 23419));
    record.completionMasks = {"0X101"}; // (0 + 0 + 101 + 1 + 1) x 401
    record.thisaurosNames = {"12Lumen"}; // 12 x 201
    record.CurrentSoulsCounter = 4005; // (4005 mod 4000) x 9
    record.Scr = 5000; // 8 x 1000 + 5000
    record.Zizir = 2;  // 9 x 2
    record.dataSets.push_back({1, 1, 1, 1, "x"}); // 2 + 3 + 4 + 5
    EXPECT_EQ(record.computeCheckCode(),
              codeOf(16 + 1938 + 23419 + 103 * 401 + 12 * 201 + 45 + 13000 + 18 + 14));
    // The new score replaces the 13000 of the old one in the sum with -8 - 4001, while the other
    // terms stay. C++ division truncates toward zero, so -4001 % 4000 is -1 and not 3999.
    record.Scr = -4001; // signed remainder: 8 x (-1) - 4001
    EXPECT_EQ(record.computeCheckCode(),
              codeOf(16 + 1938 + 23419 + 103 * 401 + 12 * 201 + 45 - 8 - 4001 + 18 + 14));
}

TEST(BackupRecordTest, AWrittenBackupHasItsSpacerLayoutAndReadsBackWhole)
{
    ScratchFolder scratch("backup-layout");
    const BackupRecord record = sampleRecord(123456);
    ASSERT_TRUE(record.write(scratch / "b.xml"));
    const std::string line = "\n              "; // a "$" spacer: line break, four blanks, nine blanks
    // The whole text is compared, so the order of the attributes, the blanks and the line breaks
    // all count. The spacer stands between the attributes of BackupData only, with none after the
    // last. Each Number repeats how many children follow, which reading checks against the
    // elements it finds.
    const std::string expected =
        "<?xml version=\"1.0\" ?>\n<BACKUP>\n  <BackupData CurrentDataSetIndex=\"0\" " + line +
        "AreaIndex=\"1\" " + line + "LevelIndex=\"2\" " + line + "ArmorIndex=\"1\" " + line +
        "AllTimeAIPwnagesCounter=\"40\" " + line + "CurrentWeaponUpsCollectedCounter=\"0\" " + line +
        "CurrentItemsCollectedCounter=\"0\" " + line + "CurrentSoulsCounter=\"4005\" " + line +
        "AllTimeItemsCollectedCounter=\"0\" " + line + "AllTimeItemsSummonedCounter=\"0\" " + line +
        "AllTimeWeaponUpsSummonedCounter=\"0\" " + line + "AllTimeSoulsCounter=\"0\" " + line + "Shl=\"3\" " + line +
        "Dif=\"2\" " + line + "Ext=\"1\" " + line + "Lvl=\"7\" " + line + "Scr=\"123456\" " + line + "Cod=\"" +
        std::to_string(record.Cod) + "\" " + line + "Date=\"2024-04-17\" " + line +
        "Time=\"12:34:56\" />\n"
        "  <DATASETS Number=\"1\">\n"
        "    <DataSet Cycles=\"2\" CurrentMarkersCollectedCounter=\"3\" DungeonLevel=\"4\" CurrentGoalIndex=\"5\" "
        "GoalsFileName=\"Goals_A.xml\" />\n"
        "  </DATASETS>\n"
        "  <THISAUROUS Number=\"2\">\n"
        "    <Thisauros ThisaurosName=\"12Lumen\" />\n"
        "    <Thisauros ThisaurosName=\"Sable\" />\n"
        "  </THISAUROUS>\n"
        "  <COMPLETIONS Number=\"3\">\n"
        "    <Completion CompletionMask=\"0X101\" />\n"
        "    <Completion CompletionMask=\"11\" />\n"
        "    <Completion CompletionMask=\"X\" />\n"
        "  </COMPLETIONS>\n"
        "  <ZIZIR Value=\"1\" />\n"
        "  <SEQUENCE Value=\"0\" />\n"
        "</BACKUP>\n";
    EXPECT_EQ(readWholeFile(scratch / "b.xml"), expected);

    BackupRecord read;
    // Loading checks the stored code against the contents, so a true result already covers the
    // signed values. The comparisons below also catch two values that were read into each other's
    // fields.
    ASSERT_TRUE(read.load(scratch / "b.xml"));
    EXPECT_EQ(read.AreaIndex, 1);
    EXPECT_EQ(read.LevelIndex, 2);
    EXPECT_EQ(read.ArmorIndex, 1);
    EXPECT_EQ(read.CurrentSoulsCounter, 4005);
    EXPECT_EQ(read.Shl, 3);
    EXPECT_EQ(read.Dif, 2);
    EXPECT_EQ(read.Ext, 1);
    EXPECT_EQ(read.Lvl, 7);
    EXPECT_EQ(read.Zizir, 1);
    EXPECT_EQ(read.Scr, 123456);
    EXPECT_EQ(read.Cod, record.Cod);
    EXPECT_EQ(read.Date, record.Date);
    EXPECT_EQ(read.Time, record.Time);
    ASSERT_EQ(read.dataSets.size(), 1u);
    EXPECT_EQ(read.dataSets[0].DungeonLevel, 4);
    EXPECT_EQ(read.dataSets[0].GoalsFileName, "Goals_A.xml");
    EXPECT_EQ(read.thisaurosNames, record.thisaurosNames);
    EXPECT_EQ(read.completionMasks, record.completionMasks);

    // A file without the sequence element (as older saves are) reads with sequence 0.
    std::string text = readWholeFile(scratch / "b.xml");
    // The length to erase is taken from the element's exact text, its indent and line break
    // included, so what remains is still well-formed XML. The stored code is not touched and must
    // still match.
    text.erase(text.find("  <SEQUENCE"), std::string("  <SEQUENCE Value=\"0\" />\n").size());
    writeWholeFile(scratch / "old.xml", text);
    EXPECT_TRUE(read.load(scratch / "old.xml"));
    EXPECT_EQ(read.sequence, 0u);
}

TEST(BackupRecordTest, AlteredIncompleteOrInconsistentBackupsAreEmpty)
{
    ScratchFolder scratch("backup-refused");
    sampleRecord(1000).write(scratch / "good.xml");
    const std::string good = readWholeFile(scratch / "good.xml");
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        // If the text to replace is not in the good file, find gives npos and replace throws
        // std::out_of_range. A change of the layout therefore fails the test instead of passing an
        // unaltered file off as a bad one.
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // A record with a valid code whose values lie out of range.
    auto resigned = [](void (*change)(BackupRecord&)) {
        BackupRecord record = sampleRecord(1000);
        change(record);
        // Signed again after the change, so the check code matches and only the checks of the
        // values themselves can refuse the record.
        record.Cod = record.computeCheckCode();
        XmlDocument document;
        record.buildDocument(document);
        return document;
    };
    // The first four texts change a value without its code. The others give a count that disagrees
    // with its elements, a value that is no number, a file without ZIZIR, which unlike SEQUENCE is
    // required, and a file cut short. The cut of 40 characters takes the last two lines (35) and 5
    // more, so the text ends inside the quoted value of ZIZIR.
    const std::string texts[] = {
        replaced("AllTimeAIPwnagesCounter=\"40\"", "AllTimeAIPwnagesCounter=\"41\""),
        replaced("Date=\"2024-04-17\"", "Date=\"2024-04-18\""),
        replaced("ThisaurosName=\"12Lumen\"", "ThisaurosName=\"13Lumen\""),
        replaced("CompletionMask=\"11\"", "CompletionMask=\"10\""),
        replaced("<DATASETS Number=\"1\">", "<DATASETS Number=\"2\">"),
        replaced("Shl=\"3\"", "Shl=\"x\""),
        replaced("  <ZIZIR Value=\"1\" />\n", ""),
        good.substr(0, good.size() - 40),
    };
    for (const std::string& text : texts)
    {
        writeWholeFile(scratch / "bad.xml", text);
        BackupRecord read;
        EXPECT_FALSE(read.load(scratch / "bad.xml")) << text;
        EXPECT_TRUE(read.isEmpty());
    }
    // An index that points outside its list cannot be mended, so the whole record is refused. The
    // lambdas capture nothing, which lets them convert to the plain function pointers that the
    // signing helper takes.
    void (*const inconsistent[])(BackupRecord&) = {
        [](BackupRecord& r) { r.AreaIndex = 3; },            // three masks: areas 0 to 2
        [](BackupRecord& r) { r.AreaIndex = -1; },
        [](BackupRecord& r) { r.LevelIndex = -2; },
        [](BackupRecord& r) { r.CurrentDataSetIndex = 1; },  // one data set
        [](BackupRecord& r) { r.dataSets[0].CurrentGoalIndex = -1; },
    };
    for (auto change : inconsistent)
    {
        BackupRecord read;
        // The document is read directly, without a file between, so a refusal here can only come
        // from the record's contents.
        EXPECT_FALSE(read.read(resigned(change)));
        EXPECT_TRUE(read.isEmpty());
    }
    // Values brought into their ranges: ArmorIndex 7 with three masks gives 2.
    void (*const clamped)(BackupRecord&) = [](BackupRecord& r) {
        r.ArmorIndex = 7;
        r.Lvl = 500;
        r.Ext = 9;
        r.Dif = -1;
    };
    BackupRecord read;
    // Unlike the indexes above, these values do not make the record fail. Each one is moved to the
    // nearest end of its range: level 500 becomes 100, Ext 9 becomes 2 and Dif -1 becomes 0.
    ASSERT_TRUE(read.read(resigned(clamped)));
    EXPECT_EQ(read.ArmorIndex, 2);
    EXPECT_EQ(read.Lvl, 100);
    EXPECT_EQ(read.Ext, 2);
    EXPECT_EQ(read.Dif, 0);
}

TEST(BackupRecordTest, TheSequenceOrdersBackupsAcrossItsWrapAndAClockSetBack)
{
    struct Case
    {
        uint32_t laterSequence;
        const char* laterDate;
        uint32_t earlierSequence;
        const char* earlierDate;
    };
    // In 32-bit unsigned arithmetic 1 - 4294967295 is 2 and 3 - 4294967294 is 5, so both are short
    // steps forward across the wrap, and the third case holds against its dates. In the last case
    // a comparison of the dates as text would fail, since "10000" sorts before "9999".
    const Case cases[] = {
        {6, "2024-04-10", 5, "2024-04-17"},          // the clock was set back between the saves
        {1, "2024-04-17", 4294967295u, "2024-04-17"}, // the sequence wrapped (0 is skipped)
        {3, "2024-04-17", 4294967294u, "2024-04-18"},
        {0, "10000-01-01", 0, "9999-12-31"},          // no sequences: the dates, by their numbers
    };
    for (const Case& c : cases)
    {
        BackupRecord later = sampleRecord(1);
        BackupRecord earlier = sampleRecord(2);
        later.sequence = c.laterSequence;
        later.Date = c.laterDate;
        earlier.sequence = c.earlierSequence;
        earlier.Date = c.earlierDate;
        EXPECT_TRUE(isLaterBackup(later, earlier)) << c.laterSequence;
        // Asked the other way round, the answer must be false, so that two records can never each
        // count as the later one.
        EXPECT_FALSE(isLaterBackup(earlier, later)) << c.laterSequence;
    }
}

// The clock stands still at 09:00:00 on 2024-04-17, so each save of a test carries the same date
// and time and only the sequence can tell them apart. The held managers supply the state that a
// save captures.
class BackupSlotTest : public ::testing::Test
{
protected:
    ScratchFolder scratch{"backup-slot"};
    FixedDateTime now{2024, 4, 17, 9, 0, 0};
    HeldSingleton<ScoreManager> score;
    HeldSingleton<SessionManager> session;
    HeldSingleton<AreaCatalogue> catalogue;

    std::unique_ptr<BackupManager> makeManager()
    {
        // The sample record lies in area 1, so the catalogue needs at least two areas for the
        // backup to fit it. The two texts also give a capture a '1', an X and a '0' to copy or
        // clear.
        catalogue->areas = {Area(Ogre::ColourValue::White, false, "1X0"), Area(Ogre::ColourValue::White, false, "X")};
        // The manager reads the folder when it is made, so a test writes its starting files first.
        // Files written later take effect after loadAll, or when a save reads the slot again.
        auto backups = std::make_unique<BackupManager>(scratch.folder(), scratch.folder());
        backups->currentSlot = 0;
        return backups;
    }
    void writeBackup(int backup, const std::string& date, const std::string& time, int64_t value)
    {
        BackupRecord record = sampleRecord(value);
        record.Date = date;
        record.Time = time;
        // Date and time are part of the check code, so the code from the sample no longer fits
        // once they are replaced.
        record.Cod = record.computeCheckCode();
        ASSERT_TRUE(record.write(scratch / ("Slot_0_Backup_" + std::to_string(backup) + ".xml")));
        // The picture is plain text that names its score, which lets a test follow a picture
        // through the shifts and see that it stays with its backup.
        writeWholeFile(scratch / ("Slot_0_Backup_" + std::to_string(backup) + ".png"), "picture " + std::to_string(value));
    }
    int64_t scoreOf(int backup)
    {
        // This reads the file and not the manager's memory, and gives -1 for a file that does not
        // load.
        BackupRecord record;
        return record.load(scratch / ("Slot_0_Backup_" + std::to_string(backup) + ".xml")) ? record.Scr : -1;
    }
    std::string pictureOf(int backup) { return readWholeFile(scratch / ("Slot_0_Backup_" + std::to_string(backup) + ".png")); }
};

TEST_F(BackupSlotTest, TheLatestBackupIsFoundByDateTimeAndSaveOrder)
{
    writeBackup(0, "2024-04-16", "23:00:00", 1);
    writeBackup(1, "2024-04-17", "08:59:59", 2);
    writeBackup(2, "2024-04-17", "09:00:00", 3);
    auto backups = makeManager();
    ASSERT_TRUE(backups->isSlotUsed(0));
    EXPECT_EQ(backups->getLatestBackup(0)->Scr, 3);
    EXPECT_FALSE(backups->isSlotUsed(1));
    EXPECT_EQ(backups->getLatestUsedBackup(1), nullptr);

    // Two saves within the same second: the later save is the latest whatever its position.
    score->score = 10;
    ASSERT_TRUE(backups->save(false)); // shifts; the new one is backup 2
    score->score = 11;
    ASSERT_TRUE(backups->save(false));
    // Both saves and the starting backup 2 share 09:00:00, so the date cannot decide this. Loading
    // the slot again below shows that the sequence was stored in the file as well.
    EXPECT_EQ(backups->getLatestBackup(0)->Scr, 11);
    backups->loadAll(0);
    EXPECT_EQ(backups->getLatestBackup(0)->Scr, 11);
    // Records in the same second but out of file order: the sequence decides.
    std::swap(backups->slots[0][0], backups->slots[0][2]);
    EXPECT_EQ(backups->getLatestBackup(0)->Scr, 11);

    // The next save follows the latest sequence across its wrap (as the files hold it: a save
    // reads the slot again, another game may have saved into it).
    for (int backup = 0; backup < 3; ++backup)
    {
        BackupRecord record = backups->slots[0][static_cast<size_t>(backup)];
        // Backup 1 gets the highest 32-bit number, the other two the one below it. The latest
        // backup is thus in the middle, and the next number has to wrap.
        record.sequence = backup == 1 ? 4294967295u : 4294967294u;
        if (backup == 1)
            record.Scr = 12;
        record.Cod = record.computeCheckCode();
        ASSERT_TRUE(record.write(backups->backupPath(0, backup)));
    }
    score->score = 13;
    ASSERT_TRUE(backups->save(false));
    // 4294967295 + 1 wraps to 0, which stands for a backup without a sequence, so the new backup
    // gets 1. It must still count as later than the two large numbers left beside it.
    EXPECT_EQ(backups->slots[0][2].sequence, 1u);
    EXPECT_EQ(backups->getLatestBackup(0)->Scr, 13);

    backups->enabled = false;
    EXPECT_EQ(backups->getLatestBackup(0), nullptr);
    // Switched off, the manager reports no slots and no backups, although the files are still in
    // the folder.
    EXPECT_EQ(backups->getSlotCount(), 0);
}

TEST_F(BackupSlotTest, SavesFillTheFirstEmptyBackupThenShiftFilesAndPictures)
{
    writeBackup(0, "2024-04-10", "10:00:00", 100);
    writeBackup(1, "2024-04-11", "10:00:00", 200);
    auto backups = makeManager();
    writeWholeFile(backups->shotPath(), "shot A");
    score->score = 300;
    ASSERT_TRUE(backups->save(false));
    // Places 0 and 1 are taken, so the first save fills place 2 and moves nothing. The screenshot
    // becomes that backup's picture and is gone from its own path.
    EXPECT_EQ(scoreOf(2), 300);
    EXPECT_EQ(pictureOf(2), "shot A");
    EXPECT_FALSE(std::filesystem::exists(backups->shotPath()));

    writeWholeFile(backups->shotPath(), "shot B");
    score->score = 400;
    ASSERT_TRUE(backups->save(false));
    // The slot is full now, so the second save drops the oldest backup, 100, moves the others down
    // one place with their pictures and puts the new one last.
    const int64_t scores[] = {200, 300, 400};
    const std::string pictures[] = {"picture 200", "shot A", "shot B"};
    for (int backup = 0; backup < 3; ++backup)
    {
        EXPECT_EQ(scoreOf(backup), scores[backup]) << backup;
        EXPECT_EQ(pictureOf(backup), pictures[backup]) << backup;
        EXPECT_EQ(backups->slots[0][static_cast<size_t>(backup)].Scr, scores[backup]) << backup;
    }
    // The new backup of a full slot is first written under this name, which must not remain after
    // the save.
    EXPECT_FALSE(std::filesystem::exists(scratch / "Slot_0_Backup_New.xml"));

    // No slot chosen, or saving off: nothing is written.
    backups->currentSlot = -1;
    EXPECT_FALSE(backups->save(false));
    backups->currentSlot = 0;
    backups->savingEnabled = false;
    EXPECT_FALSE(backups->save(false));
}

// A save killed while it wrote the first backup into an empty place leaves its temporary file,
// and one killed between the picture's rename and the file's leaves a picture beside an empty
// place; the next start kept both. Now the start removes them with a line each, and touches
// nothing else: the slot reads as before, and files that only look alike stay.
TEST_F(BackupSlotTest, TheStartRemovesWhatAKilledSaveLeftAndTheSlotReadsAsBefore)
{
    writeBackup(0, "2024-04-10", "10:00:00", 100);
    // A leftover is known by its full name: a backup's file name, then ".tmp-" and exactly six
    // letters or digits. Slot 2 is included because the start looks beyond the current slot. The
    // picture goes because place 1 has no backup, while the picture of backup 0 stays.
    const std::string leftovers[] = {"Slot_0_Backup_1.xml.tmp-Ab12Cd", "Slot_0_Backup_0.xml.tmp-zz9XY0",
                                     "Slot_0_Backup_New.xml.tmp-q1w2e3", "Slot_2_Backup_0.xml.tmp-000000",
                                     "Slot_0_Backup_1.png"};
    for (const std::string& name : leftovers)
        writeWholeFile(scratch / name, "left over");
    // The first name has five characters after the dash and the second has an ending after the
    // six, so neither matches.
    const std::string kept[] = {"Slot_0_Backup_1.xml.tmp-short", "Slot_0_Backup_1.xml.tmp-Ab12Cd.png", "Notes.txt"};
    for (const std::string& name : kept)
        writeWholeFile(scratch / name, "not ours");

    // The log is captured before the manager is made, since the removal happens while it is being
    // made.
    CapturedLog log;
    auto backups = makeManager();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(scratch / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(scratch / name)) << name;
    EXPECT_EQ(scoreOf(0), 100);
    EXPECT_EQ(pictureOf(0), "picture 100");
    ASSERT_TRUE(backups->isSlotUsed(0));
    EXPECT_EQ(backups->getLatestBackup(0)->Scr, 100);
    EXPECT_TRUE(backups->slots[0][1].isEmpty());
    EXPECT_EQ(log.count("1 temporary file of a save that was stopped removed"), 4) << log.text();
    EXPECT_EQ(log.count("Slot_0_Backup_1.png\" of a save that was stopped, without its backup, removed"), 1)
        << log.text();

    // A second start finds nothing more to remove.
    auto again = makeManager();
    // The same log goes on collecting, so 5 is the four temporary files and the one picture of the
    // first start, with nothing added by the second.
    EXPECT_EQ(log.count("removed"), 5) << log.text();
    EXPECT_EQ(again->getLatestBackup(0)->Scr, 100);
}

TEST_F(BackupSlotTest, AFailedWriteLeavesFilesAndMemoryAsTheyWere)
{
    writeBackup(0, "2024-04-10", "10:00:00", 100);
    auto backups = makeManager();
    // A directory under the name of the first empty backup makes writing that file fail, whatever
    // rights the test runs with.
    std::filesystem::create_directory(scratch / "Slot_0_Backup_1.xml");
    score->score = 999;
    EXPECT_FALSE(backups->save(false));
    EXPECT_TRUE(backups->slots[0][1].isEmpty());
    EXPECT_EQ(scoreOf(0), 100);

    // A full slot whose staging name cannot be written keeps all three backups.
    std::filesystem::remove(scratch / "Slot_0_Backup_1.xml");
    writeBackup(1, "2024-04-11", "10:00:00", 200);
    writeBackup(2, "2024-04-12", "10:00:00", 300);
    backups->loadAll(0);
    std::filesystem::create_directory(scratch / "Slot_0_Backup_New.xml");
    // The new backup is staged before anything is shifted, so a failure at this point leaves the
    // old files in their places.
    EXPECT_FALSE(backups->save(false));
    EXPECT_EQ(scoreOf(0), 100);
    EXPECT_EQ(scoreOf(1), 200);
    EXPECT_EQ(scoreOf(2), 300);
    EXPECT_EQ(backups->slots[0][0].Scr, 100);
}

TEST_F(BackupSlotTest, AFreshCaptureClearsCompletionsAndTheSlotsShowTheirProgress)
{
    auto backups = makeManager();
    session->zizirLevel = 0;
    score->score = 77;
    BackupRecord record;
    backups->captureState(record, true);
    EXPECT_EQ(record.Scr, 77);
    EXPECT_EQ(record.Date, "2024-04-17");
    EXPECT_EQ(record.Time, "09:00:00");
    EXPECT_EQ(record.Cod, record.computeCheckCode());
    // A fresh capture turns each '1' into '0' and keeps the X, so "1X0" becomes "0X0". The capture
    // without that flag, below, takes the texts as the catalogue holds them.
    EXPECT_EQ(record.completionMasks, (std::vector<std::string>{"0X0", "X"}));
    backups->captureState(record = BackupRecord(), false);
    EXPECT_EQ(record.completionMasks, (std::vector<std::string>{"1X0", "X"}));

    HeldSingleton<NotificationLog> log;
    BackupRecord progress = sampleRecord(5);
    progress.Zizir = 2;
    progress.thisaurosNames.assign(12, "T");
    // The progress lies in slot 1 while slot 0 is the current one, so the notifications must come
    // from more than the chosen slot.
    backups->slots[1] = {progress, BackupRecord(), BackupRecord()};
    backups->showProgressNotifications();
    for (int kind : {0, 7, 8, 9, 10, 11, 12, 17, 18})
        EXPECT_TRUE(log->entries[static_cast<size_t>(kind)].shown) << kind;
    for (int kind : {19, 20, 21})
        EXPECT_FALSE(log->entries[static_cast<size_t>(kind)].shown) << kind;
    EXPECT_EQ(log->entries[18].titleText, 378);
    EXPECT_TRUE(backups->notificationFlags.none());
    // Restored progress is marked, not announced again: nothing waits for the log overlay, and a
    // kind reached in play still is.
    EXPECT_TRUE(log->pending.empty());
    log->show(19);
    EXPECT_EQ(log->pending, (std::vector<int>{19}));
}

TEST_F(BackupSlotTest, RestoringTakesTheScoreSettingsOnlyFromABackupThatFitsTheCatalogue)
{
    writeBackup(0, "2024-04-10", "10:00:00", 4242); // area 1, difficulty 2, level 7
    auto backups = makeManager();
    BackupManager* const previous = Singleton<BackupManager>::instance;
    // The score manager takes no backup manager as an argument and finds it through the singleton.
    // The previous one is put back at the end, because this one is destroyed with the test.
    Singleton<BackupManager>::instance = backups.get();
    score->resetRun();
    score->restoreFromBackup();
    EXPECT_EQ(score->score, 4242);
    EXPECT_EQ(score->difficulty, 2);
    EXPECT_EQ(score->level, 7u);
    EXPECT_EQ(score->extendedWeaponry, 1);

    // A catalogue of one area has no area 1: the backup counts as empty.
    catalogue->areas.resize(1);
    score->resetRun();
    score->restoreFromBackup();
    EXPECT_EQ(score->score, 0);
    EXPECT_EQ(score->level, 1u);
    EXPECT_EQ(backups->getLatestUsedBackup(0), nullptr);
    Singleton<BackupManager>::instance = previous;
}

TEST_F(BackupSlotTest, SelectFreeBackupPointsTheNextScreenshotAtTheFirstEmptyBackup)
{
    writeBackup(0, "2024-04-10", "10:00:00", 100);
    auto backups = makeManager();
    backups->selectFreeBackup();
    EXPECT_EQ(backups->shotBackup, 1);
    writeBackup(1, "2024-04-11", "10:00:00", 200);
    writeBackup(2, "2024-04-12", "10:00:00", 300);
    backups->loadAll(0);
    backups->selectFreeBackup();
    // With no empty place left, the picture is meant for the last one, where a save puts the new
    // backup after the shift.
    EXPECT_EQ(backups->shotBackup, 2);
}

TEST_F(BackupSlotTest, ABackupsIndexIsItsPlaceOrNone)
{
    writeBackup(0, "2024-04-16", "23:00:00", 1);
    writeBackup(1, "2024-04-17", "08:59:59", 2);
    auto backups = makeManager();
    backups->loadSlots();
    ASSERT_GE(backups->slots[0].size(), 2u);
    EXPECT_EQ(backups->indexOfBackup(0, &backups->slots[0][1]), 1);
    const BackupRecord stranger;
    // A record is found by its address and not by its contents: this empty one is not taken for
    // the empty place 2 of the slot.
    EXPECT_EQ(backups->indexOfBackup(0, &stranger), -1);
    EXPECT_EQ(backups->indexOfBackup(9, &backups->slots[0][0]), -1);
    backups->savePending = true;
    // Giving up the current slot also drops a save that was still waiting, which would have no
    // slot to go to.
    backups->clearCurrentBackup();
    EXPECT_EQ(backups->currentSlot, -1);
    EXPECT_FALSE(backups->savePending);
    backups->enabled = false;
    EXPECT_EQ(backups->indexOfBackup(0, &backups->slots[0][0]), -1);
}
} // namespace
