// The notification log: kinds in and out of range, marking queues a kind once, and the display
// step shows one queued kind at a time, frees the log overlay after its time and drops kinds
// that were never marked.

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "Internal/GameEngine/Support/HeldSingleton.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NotificationLogTest, KindsInAndOutOfRangeAreMarkedQueuedAndShownOnce)
{
    HeldSingleton<GameClock> clock;
    NotificationLog log;
    EXPECT_EQ(NotificationLog::getTitleText(99), 328);
    EXPECT_EQ(NotificationLog::getDataText(-1), 303);
    EXPECT_EQ(NotificationLog::getTitleText(21), 376);
    EXPECT_EQ(NotificationLog::getDataText(21), 402);
    // Out of range: nothing.
    log.show(27);
    log.show(-1);
    EXPECT_FALSE(log.hasPending());
    // Marked twice: one entry, queued once.
    log.show(21);
    log.show(21);
    log.show(3);
    EXPECT_TRUE(log.entries[21].shown);
    EXPECT_EQ(log.pending, (std::vector<int>{21, 3}));
    // A kind that was never marked (or no kind at all) at the head is dropped unshown.
    log.pending.insert(log.pending.begin(), {40, 5});

    const uint32_t start = clock->realMs;
    log.update(); // 40 dropped
    log.update(); // 5 dropped
    EXPECT_FALSE(log.isShowing());
    log.update();
    EXPECT_TRUE(log.isShowing());
    EXPECT_EQ(log.displayed, (std::vector<int>{21}));
    // While it shows, the next waits.
    log.update();
    EXPECT_EQ(log.displayed.size(), 1u);
    EXPECT_TRUE(log.needsUpdate());
    clock->realMs = start + NotificationLog::shownMs;
    log.update(); // hidden, and the next one shows
    EXPECT_EQ(log.displayed, (std::vector<int>{21, 3}));
    clock->realMs += NotificationLog::shownMs;
    log.update();
    EXPECT_FALSE(log.isShowing());
    EXPECT_FALSE(log.needsUpdate());
}
