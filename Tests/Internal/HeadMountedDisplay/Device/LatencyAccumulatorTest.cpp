/*
 * Feeds one record to an accumulator twice and then a second frame, checking that a repeated
 * camera frame counter is ignored and that an untracked frame raises the count but not the sums.
 */
#include "HeadMountedDisplay/Device/LatencyAccumulator.h"

#include <gtest/gtest.h>

TEST(LatencyAccumulatorTest, CountsEachCameraFrameOnceAndSumsOnlyTrackedResults)
{
    CVR::LatencyAccumulator accumulator;
    CVR::TrackingStateRecord record;
    record.statusFlags = 0x81;
    record.lastVisionProcessingSeconds = 0.002;
    record.lastVisionFrameLatency = 0.010;
    record.lastCameraFrameCounter = 5;
    accumulator.accumulate(record);
    accumulator.accumulate(record); // the same camera frame again
    EXPECT_EQ(accumulator.getCount(), 1);
    EXPECT_DOUBLE_EQ(accumulator.getVisionProcessingSum(), 0.002);
    EXPECT_DOUBLE_EQ(accumulator.getVisionFrameLatencySum(), 0.010);

    record.statusFlags = 0; // counted, but adds nothing
    // Without a new counter value the record would be dropped as a repeat, leaving the count at 1.
    record.lastCameraFrameCounter = 6;
    accumulator.accumulate(record);
    EXPECT_EQ(accumulator.getCount(), 2);
    EXPECT_DOUBLE_EQ(accumulator.getVisionProcessingSum(), 0.002);
}
