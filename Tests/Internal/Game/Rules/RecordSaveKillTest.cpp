// A saving process killed at any step of a backup or ranking save, or at a random moment while
// it saves over and over, leaves every earlier record whole and readable: no file lost but the
// oldest one a full slot gives up (and that only once the new one is complete), no torn file.

#include "Game/Rules/BackupManager.h"
#include "Game/Rules/RecordText.h"
#include "Internal/Game/Rules/RecordFolderTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>

namespace
{
int stepsLeft = -1;

// Kills the process (as a power cut or a crash would stop it) on the chosen file step.
void killOnStep(const char*, const std::string&)
{
    if (stepsLeft >= 0 && stepsLeft-- == 0)
        raise(SIGKILL);
}

// Runs body in a child process; the child stops at file step killStep (never for -1).
// Answers whether the child was killed.
template <typename Body>
bool runChild(int killStep, Body body)
{
    const pid_t child = fork();
    if (child == 0)
    {
        stepsLeft = killStep;
        RecordText::setFileStepHook(killOnStep);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

class RecordSaveKillTest : public RecordFolderTest
{
protected:
    RecordSaveKillTest() : RecordFolderTest("record-kill") {}

    void writeBackup(int backup, int64_t value)
    {
        BackupManager backups(scratch.folder(), scratch.folder());
        backups.currentSlot = 0;
        BackupRecord record;
        backups.captureState(record, false);
        record.Scr = value;
        record.Date = "2024-04-1" + std::to_string(backup);
        record.Cod = record.computeCheckCode();
        ASSERT_TRUE(record.write(backups.backupPath(0, backup)));
    }
    // The scores of the readable backups; a file that exists must be readable.
    std::multiset<int64_t> readableBackups(const std::string& label)
    {
        std::multiset<int64_t> scores;
        for (const std::string name : {"Slot_0_Backup_0.xml", "Slot_0_Backup_1.xml", "Slot_0_Backup_2.xml",
                                       "Slot_0_Backup_New.xml"})
        {
            if (!std::filesystem::exists(scratch / name))
                continue;
            BackupRecord record;
            EXPECT_TRUE(record.load(scratch / name)) << label << ": " << name << " is torn";
            if (name != std::string("Slot_0_Backup_New.xml"))
                scores.insert(record.Scr);
            else if (!record.isEmpty())
                scores.insert(-record.Scr); // staged, not yet in place
        }
        return scores;
    }
    void writeRanking(int index, int64_t value)
    {
        RankingRecord record;
        record.date = "2024-04-1" + std::to_string(index);
        record.entries.resize(1);
        record.entries[0].value = value;
        record.checkCode = record.computeCheckCode();
        ASSERT_TRUE(record.write(scratch / ("Slot_0_Ranking_" + std::to_string(index) + ".xml")));
    }
    std::multiset<int64_t> readableRankings(const std::string& label)
    {
        std::multiset<int64_t> values;
        for (int index = 0; index < 4; ++index)
        {
            const std::string name = scratch / ("Slot_0_Ranking_" + std::to_string(index) + ".xml");
            if (!std::filesystem::exists(name))
                continue;
            RankingRecord record;
            EXPECT_TRUE(record.load(name)) << label << ": ranking " << index << " is torn";
            if (!record.isEmpty())
                values.insert(record.entries[0].value);
        }
        return values;
    }
    // An emptied folder with a full backup slot (scores 100, 200, 300) and the picture of the next
    // save; with pictures, each backup has its own.
    void fillBackupSlot(bool pictures)
    {
        emptyFolder();
        for (int backup = 0; backup < 3; ++backup)
        {
            writeBackup(backup, 100 * (backup + 1));
            if (pictures)
                writeWholeFile(scratch / ("Slot_0_Backup_" + std::to_string(backup) + ".png"),
                               "picture " + std::to_string(100 * (backup + 1)));
        }
        writeWholeFile(scratch / "Shot_TMP.png", "picture 400");
    }
    // A save of a backup of score 400, in a child killed before the file step; true when it was.
    bool killBackupSave(int killStep)
    {
        return runChild(killStep, [this] {
            BackupManager backups(scratch.folder(), scratch.folder());
            backups.currentSlot = 0;
            score->score = 400;
            backups.save(false);
        });
    }
    // An emptied folder with a full ranking slot (100, 200, 300, 400).
    void fillRankingSlot()
    {
        emptyFolder();
        for (int index = 0; index < 4; ++index)
            writeRanking(index, 100 * (index + 1));
    }
    // A save of a ranking of 500, in a child killed before the file step; true when it was.
    bool killRankingSave(int killStep)
    {
        return runChild(killStep, [this] {
            ScoreManager rankings(scratch.folder());
            rankings.scoreTable.assign(1, ScoreEntry());
            rankings.scoreTable[0].value = 500;
            rankings.saveRanking();
        });
    }
};

TEST_F(RecordSaveKillTest, ABackupSaveKilledAtAnyStepKeepsEveryEarlierBackup)
{
    // A full slot: the save writes the staged file, moves two backups and two pictures down,
    // puts the new backup in place and then its picture (ten file steps).
    for (int killStep = 0; killStep <= 10; ++killStep)
    {
        fillBackupSlot(false);
        const bool killed = killBackupSave(killStep);
        EXPECT_EQ(killed, killStep < 10) << killStep;
        const std::string label = "killed at step " + std::to_string(killStep);
        const std::multiset<int64_t> scores = readableBackups(label);
        EXPECT_EQ(scores.count(200), 1u) << label;
        EXPECT_EQ(scores.count(300), 1u) << label;
        // The oldest goes only once the new one is complete, staged or in place.
        if (scores.count(100) == 0)
        {
            EXPECT_EQ(scores.count(400) + scores.count(-400), 1u) << label;
        }
        if (!killed)
        {
            EXPECT_EQ(scores, (std::multiset<int64_t>{200, 300, 400})) << label;
        }
    }
}

TEST_F(RecordSaveKillTest, ARankingSaveKilledAtAnyStepKeepsEveryEarlierRanking)
{
    // A full slot: the staged file, three moves down, the new file into place (five steps).
    for (int killStep = 0; killStep <= 5; ++killStep)
    {
        fillRankingSlot();
        const bool killed = killRankingSave(killStep);
        EXPECT_EQ(killed, killStep < 5) << killStep;
        const std::string label = "killed at step " + std::to_string(killStep);
        const std::multiset<int64_t> values = readableRankings(label);
        for (int64_t kept : {200, 300, 400})
            EXPECT_EQ(values.count(kept), 1u) << label << " " << kept;
        if (values.count(100) == 0)
        {
            RankingRecord staged;
            EXPECT_TRUE(values.count(500) == 1 || staged.load(scratch / "Slot_0_Ranking_New.xml")) << label;
        }
        if (!killed)
        {
            EXPECT_EQ(values, (std::multiset<int64_t>{200, 300, 400, 500})) << label;
        }
    }
}

TEST_F(RecordSaveKillTest, ABackupSaveKilledAtAnyStepIsFinishedAtTheNextStartWithItsPictures)
{
    // The kill leaves the staged backup, the staged picture and the half-moved files as they are;
    // the next start (a new manager reading the slot) puts everything in its place.
    for (int killStep = 0; killStep <= 10; ++killStep)
    {
        fillBackupSlot(true);
        killBackupSave(killStep);
        const std::string label = "killed at step " + std::to_string(killStep);
        BackupManager restarted(scratch.folder(), scratch.folder());
        // Before the staged file was complete nothing moved; after it, the save is finished.
        const std::vector<int64_t> expected = killStep == 0 ? std::vector<int64_t>{100, 200, 300}
                                                            : std::vector<int64_t>{200, 300, 400};
        for (int backup = 0; backup < 3; ++backup)
        {
            const BackupRecord& record = restarted.slots[0][static_cast<size_t>(backup)];
            EXPECT_EQ(record.Scr, expected[static_cast<size_t>(backup)]) << label << ", backup " << backup;
            EXPECT_EQ(readWholeFile(restarted.picturePath(0, backup)), "picture " + std::to_string(record.Scr))
                << label << ", picture " << backup;
        }
        EXPECT_EQ(restarted.getLatestBackup(0)->Scr, expected[2]) << label;
        EXPECT_FALSE(std::filesystem::exists(restarted.stagingPath(0))) << label;
        EXPECT_FALSE(std::filesystem::exists(restarted.stagingPicturePath(0))) << label;
    }
}

TEST_F(RecordSaveKillTest, ARankingSaveKilledAtAnyStepIsFinishedAtTheNextStart)
{
    for (int killStep = 0; killStep <= 5; ++killStep)
    {
        fillRankingSlot();
        killRankingSave(killStep);
        const std::string label = "killed at step " + std::to_string(killStep);
        ScoreManager restarted(scratch.folder());
        const std::vector<int64_t> expected = killStep == 0 ? std::vector<int64_t>{100, 200, 300, 400}
                                                            : std::vector<int64_t>{200, 300, 400, 500};
        for (size_t index = 0; index < 4; ++index)
        {
            const RankingRecord& record = restarted.rankingSlots[0][index];
            ASSERT_EQ(record.entries.size(), 1u) << label << ", ranking " << index;
            EXPECT_EQ(record.entries[0].value, expected[index]) << label << ", ranking " << index;
        }
        EXPECT_FALSE(std::filesystem::exists(restarted.stagingPath(0))) << label;
    }
}

// The first save into an empty slot and the first ranking of an empty place move nothing down:
// killed at any step, the record is either not there or whole (with its picture) after the next
// start, and no staged file is left behind.
TEST_F(RecordSaveKillTest, AFirstBackupOrRankingKilledAtAnyStepIsWholeOrNotThereAfterTheNextStart)
{
    bool finished = false;
    for (int killStep = 0; !finished && killStep <= 12; ++killStep)
    {
        emptyFolder();
        writeWholeFile(scratch / "Shot_TMP.png", "picture 400");
        finished = !killBackupSave(killStep);
        const std::string label = "backup killed at step " + std::to_string(killStep);
        const std::multiset<int64_t> scores = readableBackups(label);
        EXPECT_LE(scores.size(), 1u) << label;
        BackupManager restarted(scratch.folder(), scratch.folder());
        if (finished)
        {
            EXPECT_TRUE(restarted.isSlotUsed(0)) << label;
        }
        if (restarted.isSlotUsed(0))
        {
            const BackupRecord* latest = restarted.getLatestBackup(0);
            ASSERT_NE(latest, nullptr) << label;
            EXPECT_EQ(latest->Scr, 400) << label;
            const int index = static_cast<int>(latest - restarted.slots[0].data());
            EXPECT_EQ(readWholeFile(restarted.picturePath(0, index)), "picture 400") << label;
        }
        EXPECT_FALSE(std::filesystem::exists(restarted.stagingPath(0))) << label;
        EXPECT_FALSE(std::filesystem::exists(restarted.stagingPicturePath(0))) << label;
    }
    EXPECT_TRUE(finished) << "the first backup's save never ended";

    finished = false;
    for (int killStep = 0; !finished && killStep <= 12; ++killStep)
    {
        emptyFolder();
        finished = !killRankingSave(killStep);
        const std::string label = "ranking killed at step " + std::to_string(killStep);
        EXPECT_LE(readableRankings(label).size(), 1u) << label;
        ScoreManager restarted(scratch.folder());
        std::vector<int64_t> values;
        for (const RankingRecord& record : restarted.rankingSlots[0])
            for (const ScoreEntry& entry : record.entries)
                values.push_back(entry.value);
        if (finished)
        {
            EXPECT_EQ(values, std::vector<int64_t>{500}) << label;
        }
        else
        {
            EXPECT_TRUE(values.empty() || values == std::vector<int64_t>{500}) << label;
        }
        EXPECT_FALSE(std::filesystem::exists(restarted.stagingPath(0))) << label;
    }
    EXPECT_TRUE(finished) << "the first ranking's save never ended";
}

TEST_F(RecordSaveKillTest, SavesKilledAtRandomMomentsNeverLeaveATornOrMissingBackup)
{
    std::mt19937 random(33);
    for (int backup = 0; backup < 3; ++backup)
        writeBackup(backup, backup + 1);
    for (int round = 0; round < 8; ++round)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            BackupManager backups(scratch.folder(), scratch.folder());
            backups.currentSlot = 0;
            for (int64_t value = 1000 * (round + 1);; ++value)
            {
                score->score = value;
                backups.save(false);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::multiset<int64_t> scores = readableBackups("round " + std::to_string(round));
        size_t inPlace = 0;
        for (int64_t value : scores)
            inPlace += value > 0 ? 1u : 0u;
        // A full slot always keeps at least the two newer backups of the three.
        EXPECT_GE(inPlace, 2u) << round;
    }
}
} // namespace
