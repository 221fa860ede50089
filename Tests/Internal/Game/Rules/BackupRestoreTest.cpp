// A running story saved as a backup, read back at a new start and restored by the story start:
// every field the backup keeps comes back; a backup that does not fit the levels, or that a
// mode without backups would have written, changes nothing.

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/Level.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
// Each record gets goal notice 5, so a run differs from another in its name, its number of records
// and its four progress values. The index should stay below the number of records: the story below
// uses 1 of 3 and 2 of 4.
MissionRun makeRun(const std::string& name, int records, int32_t index, int32_t markers, int32_t cycles,
                   int32_t dungeon)
{
    MissionRun run;
    run.fileName = name;
    run.currentIndex = index;
    run.markersCollected = markers;
    run.cycles = cycles;
    run.dungeonLevel = dungeon;
    run.records.resize(static_cast<size_t>(records));
    for (MissionRecord& record : run.records)
        record.goalNotice = 5;
    return run;
}

// The fixture holds the singletons that a story start reads and writes, so a test can change the
// running game, save it, and call start() again to read the same folder with a new backup manager.
class BackupRestoreTest : public ::testing::Test
{
protected:
    ScratchFolder scratch{"backup-restore"};
    // The clock stands still, so the date and time in a backup can be compared as exact text.
    FixedDateTime now{2024, 4, 17, 9, 0, 0};
    HeldSingleton<ScoreManager> score;
    HeldSingleton<SessionManager> session;
    HeldSingleton<AreaCatalogue> catalogue;
    HeldSingleton<GoalManager> goals;
    std::unique_ptr<BackupManager> backups;
    // Taken while the fixture is constructed, before SetUp puts its own manager in place.
    BackupManager* previous = Singleton<BackupManager>::instance;

    void SetUp() override
    {
        // Three levels per area make 2 the highest level index a backup can name here.
        const std::vector<Level> levels(3);
        catalogue->areas = {Area(Ogre::ColourValue::White, false, "1X0", levels),
                            Area(Ogre::ColourValue::White, false, "10", levels),
                            Area(Ogre::ColourValue::White, false, "X1", levels)};
        // The areas are built by hand, so each gets its place in the list as its index.
        for (size_t index = 0; index < catalogue->areas.size(); ++index)
            catalogue->areas[index].index = static_cast<int>(index);
        // A story: the start puts the player in the ship of the saved area.
        session->storyFlag = true;
        start();
    }
    // The pointer is put back before the fixture's members are destroyed, so it does not outlive
    // the manager that backups owns.
    void TearDown() override { Singleton<BackupManager>::instance = previous; }

    // A start of the game: the backups read from the folder, slot 0 chosen.
    void start()
    {
        // On a second start the old manager lives until the assignment below destroys it. Clearing
        // the pointer first keeps it from naming a destroyed object.
        Singleton<BackupManager>::instance = nullptr;
        backups = std::make_unique<BackupManager>(scratch.folder(), scratch.folder());
        backups->currentSlot = 0;
        Singleton<BackupManager>::instance = backups.get();
    }
    // Sets up two runs with different values in each field, so that a mix-up between them shows.
    // The second is the current one, which makes the saved data set index 1.
    void runStory()
    {
        MissionManager& missions = goals->missionManager;
        missions.runs = {makeRun("..//XML//Goals//A.xml", 3, 1, 3, 2, 4), makeRun("..//XML//Goals//B.xml", 4, 2, 5, 1, 6)};
        missions.fileName = "..//XML//Goals//B.xml";
    }
};

// One integer the backup keeps: how the running game holds it, and its value in the saved run.
struct Field
{
    const char* name;
    int32_t BackupRecord::*field;
    int32_t saved;
    // Returns a reference, so the same accessor sets the value before the save, zeroes it
    // afterwards and reads what the restore wrote.
    std::function<int32_t&(GoalManager&, AreaCatalogue&)> live;
};

// A counter of the goal manager, as a field's place in the running game.
std::function<int32_t&(GoalManager&, AreaCatalogue&)> counter(int32_t GoalManager::*member)
{
    // The member pointer is captured by value, as the lambda outlives this call. The written
    // return type matters: without it the lambda would return a copy, not the counter itself.
    return [member](GoalManager& g, AreaCatalogue&) -> int32_t& { return g.*member; };
}

TEST_F(BackupRestoreTest, ASavedStoryComesBackFieldByField)
{
    // The counters run from 41 to 48 without a repeat, so two swapped in the file would be
    // noticed. LevelIndex goes through area 2 because AreaIndex is 2.
    const Field fields[] = {
        {"AreaIndex", &BackupRecord::AreaIndex, 2, [](GoalManager&, AreaCatalogue& c) -> int32_t& { return c.currentArea; }},
        {"LevelIndex", &BackupRecord::LevelIndex, 2,
         [](GoalManager&, AreaCatalogue& c) -> int32_t& { return c.areas[2].currentLevel; }},
        {"ArmorIndex", &BackupRecord::ArmorIndex, 1, [](GoalManager&, AreaCatalogue& c) -> int32_t& { return c.unitArea; }},
        {"AllTimeAIPwnagesCounter", &BackupRecord::AllTimeAIPwnagesCounter, 41,
         counter(&GoalManager::AllTimeAIPwnagesCounter)},
        {"CurrentWeaponUpsCollectedCounter", &BackupRecord::CurrentWeaponUpsCollectedCounter, 42,
         counter(&GoalManager::CurrentWeaponUpsCollectedCounter)},
        {"CurrentItemsCollectedCounter", &BackupRecord::CurrentItemsCollectedCounter, 43,
         counter(&GoalManager::CurrentItemsCollectedCounter)},
        {"CurrentSoulsCounter", &BackupRecord::CurrentSoulsCounter, 44,
         counter(&GoalManager::CurrentSoulsCounter)},
        {"AllTimeItemsCollectedCounter", &BackupRecord::AllTimeItemsCollectedCounter, 45,
         counter(&GoalManager::AllTimeItemsCollectedCounter)},
        {"AllTimeItemsSummonedCounter", &BackupRecord::AllTimeItemsSummonedCounter, 46,
         counter(&GoalManager::AllTimeItemsSummonedCounter)},
        {"AllTimeWeaponUpsSummonedCounter", &BackupRecord::AllTimeWeaponUpsSummonedCounter, 47,
         counter(&GoalManager::AllTimeWeaponUpsSummonedCounter)},
        {"AllTimeSoulsCounter", &BackupRecord::AllTimeSoulsCounter, 48,
         counter(&GoalManager::AllTimeSoulsCounter)},
    };
    runStory();
    for (const Field& f : fields)
        f.live(*goals, *catalogue) = f.saved;
    score->difficulty = 2;
    score->extendedWeaponry = 1;
    score->level = 9;
    score->score = 123456;
    session->zizirLevel = 3;
    // The rest of the test reads this backup, so a failed save ends it here.
    ASSERT_TRUE(backups->save(false));

    // Read back at a new start, field by field.
    start();
    const BackupRecord* read = backups->getLatestUsedBackup(0);
    ASSERT_NE(read, nullptr);
    for (const Field& f : fields)
        EXPECT_EQ(read->*f.field, f.saved) << f.name;
    EXPECT_EQ(read->CurrentDataSetIndex, 1);
    EXPECT_EQ(read->Dif, 2);
    EXPECT_EQ(read->Ext, 1);
    EXPECT_EQ(read->Lvl, 9);
    EXPECT_EQ(read->Scr, 123456);
    EXPECT_EQ(read->Zizir, 3);
    // Month, day and hour are padded to two digits: 4 becomes 04 and 9 becomes 09.
    EXPECT_EQ(read->Date, "2024-04-17");
    EXPECT_EQ(read->Time, "09:00:00");
    EXPECT_EQ(read->completionMasks, (std::vector<std::string>{"1X0", "10", "X1"}));
    ASSERT_EQ(read->dataSets.size(), 2u);
    // The order differs from makeRun's arguments: run A was made with index 1, markers 3, cycles
    // 2, dungeon 4 and is listed as 2, 3, 4, 1.
    const int32_t sets[2][5] = {{2, 3, 4, 1}, {1, 5, 6, 2}}; // cycles, markers, dungeon, goal index
    for (size_t j = 0; j < 2; ++j)
    {
        SCOPED_TRACE(j);
        EXPECT_EQ(read->dataSets[j].Cycles, sets[j][0]);
        EXPECT_EQ(read->dataSets[j].CurrentMarkersCollectedCounter, sets[j][1]);
        EXPECT_EQ(read->dataSets[j].DungeonLevel, sets[j][2]);
        EXPECT_EQ(read->dataSets[j].CurrentGoalIndex, sets[j][3]);
        EXPECT_EQ(read->dataSets[j].GoalsFileName, goals->missionManager.runs[j].fileName);
    }

    // The running game forgets everything (its runs stay, as a new start reads the same
    // goals files), then the story start restores it.
    for (const Field& f : fields)
        f.live(*goals, *catalogue) = 0;
    for (MissionRun& run : goals->missionManager.runs)
        run.currentIndex = run.markersCollected = run.cycles = run.dungeonLevel = 0;
    // Just the finished marks are wiped: "1X0" becomes "0X0" and "X1" becomes "X0". Lengths and X
    // marks stay.
    for (Area& area : catalogue->areas)
        std::replace(area.completion.begin(), area.completion.end(), '1', '0');
    score->resetRun();
    session->zizirLevel = 0;
    goals->startStory();
    for (const Field& f : fields)
        EXPECT_EQ(f.live(*goals, *catalogue), f.saved) << f.name;
    EXPECT_EQ(score->difficulty, 2);
    EXPECT_EQ(score->extendedWeaponry, 1);
    EXPECT_EQ(score->level, 9u);
    EXPECT_EQ(score->score, 123456);
    EXPECT_EQ(session->zizirLevel, 3u);
    EXPECT_EQ(catalogue->areas[0].completion, "1X0");
    EXPECT_EQ(catalogue->areas[2].completion, "X1");
    const MissionManager& missions = goals->missionManager;
    EXPECT_EQ(missions.fileName, "..//XML//Goals//B.xml");
    for (size_t j = 0; j < 2; ++j)
    {
        SCOPED_TRACE(j);
        EXPECT_EQ(missions.runs[j].cycles, sets[j][0]);
        EXPECT_EQ(missions.runs[j].markersCollected, sets[j][1]);
        EXPECT_EQ(missions.runs[j].dungeonLevel, sets[j][2]);
        EXPECT_EQ(missions.runs[j].currentIndex, sets[j][3]);
    }
    // The mission manager's own values must follow the current run, B, and not A, whose index is
    // 1.
    EXPECT_EQ(missions.currentIndex, 2);
    EXPECT_EQ(missions.markersCollected, 5);
    EXPECT_EQ(missions.dungeonLevel, 6);
}

TEST_F(BackupRestoreTest, ABackupThatDoesNotFitTheLevelsRestoresNothing)
{
    runStory();
    catalogue->currentArea = 2;
    catalogue->areas[2].currentLevel = 2;
    goals->AllTimeSoulsCounter = 77;
    score->score = 5000;
    session->zizirLevel = 2;
    // Area 2 still has three levels here, so the backup is valid when written.
    ASSERT_TRUE(backups->save(false));

    // The levels changed: area 2 has one level left, so level 2 does not exist.
    catalogue->areas[2].levels.resize(1);
    // The progress is cleared after this start, so that even a partial restore would leave a
    // visible trace.
    start();
    goals->AllTimeSoulsCounter = 0;
    for (MissionRun& run : goals->missionManager.runs)
        run.currentIndex = run.markersCollected = run.cycles = run.dungeonLevel = 0;
    catalogue->areas[0].completion = "0X0";
    score->resetRun();
    session->zizirLevel = 0;
    // Capturing begins after the start, so the single message counted at the end comes from the
    // calls below, although they ask for the slot more than once.
    CapturedLog log;
    EXPECT_FALSE(backups->isSlotUsed(0));
    EXPECT_EQ(backups->getLatestUsedBackup(0), nullptr);
    goals->startStory();
    // The test left the current area at 2; the story start itself sets it to 0.
    EXPECT_EQ(catalogue->currentArea, 0);
    EXPECT_EQ(goals->AllTimeSoulsCounter, 0);
    EXPECT_EQ(score->score, 0);
    EXPECT_EQ(session->zizirLevel, 0u);
    EXPECT_EQ(catalogue->areas[0].completion, "0X0");
    for (const MissionRun& run : goals->missionManager.runs)
        EXPECT_EQ(run.cycles + run.markersCollected + run.dungeonLevel + run.currentIndex, 0) << run.fileName;
    // Logged once, with the file.
    EXPECT_EQ(log.count("Slot_0_Backup_0.xml\" (2024-04-17 09:00:00) does not fit the levels"), 1);
}

TEST_F(BackupRestoreTest, AModeWithoutBackupsLeavesTheStorySlotAsItWas)
{
    runStory();
    ASSERT_TRUE(backups->save(false));
    // Backup 0 is kept as text to show later that it was not rewritten.
    const std::string saved = readWholeFile(backups->backupPath(0, 0));
    backups->modeKeepsBackups = false;
    // The mission runner's dungeon save, a checkpoint and gate travel all go through save.
    goals->missionManager.onEvent(33);
    EXPECT_FALSE(backups->save(false));
    goals->missionManager.onGateTravel(1);
    // Backup 0 exists already, so the search for new files begins at 1.
    for (int backup = 1; backup < BackupManager::backupsPerSlot; ++backup)
        EXPECT_FALSE(std::filesystem::exists(backups->backupPath(0, backup))) << backup;
    EXPECT_EQ(readWholeFile(backups->backupPath(0, 0)), saved);
    // The slot in memory must not have gained a backup either, even one that never reached the
    // disk.
    EXPECT_TRUE(backups->slots[0][1].isEmpty());
}
} // namespace
