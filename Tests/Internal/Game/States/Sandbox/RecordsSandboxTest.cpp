// The records corner of the test levels: its score line, and the slot-0 backup it saves a few
// seconds in (without a window: no picture, the backup file alone).

#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/BackupManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/States/Sandbox/RecordsSandbox.h"
#include "GameEngine/Foundation/GameClock.h"
#include "Internal/Game/Rules/RecordTestSupport.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

namespace
{
TEST(RecordsSandboxTest, ShowsTheScoreAndSavesABackupIntoSlotZero)
{
    ScratchFolder scratch("records-sandbox");
    HeldSingleton<GameClock> clock;
    HeldSingleton<ScoreManager> score;
    HeldSingleton<AreaCatalogue> catalogue;
    catalogue->areas = {Area(Ogre::ColourValue::White, false, "0")};
    BackupManager backups(scratch.folder(), scratch.folder());
    BackupManager* const previous = Singleton<BackupManager>::instance;
    Singleton<BackupManager>::instance = &backups;

    clock->gameMs = 10000;
    clock->renderStep = true;
    RecordsSandbox sandbox;
    score->registerHit(10, true);
    EXPECT_EQ(RecordsSandbox::scoreLine(), "SCORE: 10  CHAIN: 1  x1  LEVEL: 1");

    // One pass every 0.1 s of game time until the backup is written.
    for (int pass = 0; pass < 100 && backups.lastSavedBackup == -1; ++pass)
    {
        clock->gameMs += 100;
        sandbox.update();
    }
    EXPECT_TRUE(sandbox.isBackupRequested());
    EXPECT_EQ(backups.currentSlot, 0);
    ASSERT_EQ(backups.lastSavedBackup, 0);
    BackupRecord saved;
    EXPECT_TRUE(saved.load(backups.backupPath(0, 0)));
    EXPECT_EQ(saved.Scr, 10);
    EXPECT_EQ(sandbox.getShownBackup(), 0);
    Singleton<BackupManager>::instance = previous;
}
} // namespace
