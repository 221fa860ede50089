/*
 * Checks that the local time comes with calendar fields in their ranges, and that its source can
 * be swapped for a fixed one and put back.
 */
#include "Platform/LocalDateTime.h"

#include <gtest/gtest.h>

TEST(LocalDateTime, NowGivesCalendarFieldsInTheirRanges)
{
    const LocalDateTime now = LocalDateTime::now();
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.weekday, 1);
    EXPECT_LE(now.weekday, 7);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_GE(now.hour, 0);
    EXPECT_LE(now.hour, 23);
    EXPECT_GE(now.minute, 0);
    EXPECT_LE(now.minute, 59);
    EXPECT_GE(now.second, 0);
    // 60 is allowed for a leap second.
    EXPECT_LE(now.second, 60);
}

TEST(LocalDateTime, SourceCanBeReplacedAndRestored)
{
    LocalDateTime fixed;
    fixed.year = 2001;
    fixed.month = 12;
    fixed.day = 24;
    fixed.hour = 9;
    LocalDateTime::setSource([fixed] { return fixed; });
    const LocalDateTime seen = LocalDateTime::now();
    // The source is shared by the whole process, so it is put back before the checks; null
    // restores the real clock, as the last line confirms.
    LocalDateTime::setSource(nullptr);
    EXPECT_EQ(seen.year, 2001);
    EXPECT_EQ(seen.month, 12);
    EXPECT_EQ(seen.day, 24);
    EXPECT_EQ(seen.hour, 9);
    EXPECT_GE(LocalDateTime::now().year, 2020);
}
