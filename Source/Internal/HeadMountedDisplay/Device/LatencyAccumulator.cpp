/*
 * Adds up vision timings whenever a record's camera frame counter differs from the last one.
 * Status flags of 0 still raise the count but add no time.
 */
#include "HeadMountedDisplay/Device/LatencyAccumulator.h"

namespace CVR
{
LatencyAccumulator::LatencyAccumulator()
{
    words[0].exchange(0);
    words[1].exchange(0);
}

void LatencyAccumulator::accumulate(const TrackingStateRecord& record)
{
    // The stored counter starts at 0xFFFFFFFF, so a first record numbered 0 still counts.
    if(record.lastCameraFrameCounter == lastCameraFrameCounter)
        return;
    if(record.statusFlags != 0)
    {
        visionProcessingSum += record.lastVisionProcessingSeconds;
        visionFrameLatencySum += record.lastVisionFrameLatency;
    }
    ++count;
    lastCameraFrameCounter = record.lastCameraFrameCounter;
}

LatencyResultsRecorder::~LatencyResultsRecorder()
{
    if(file.isValid())
    {
        file.flush();
        file.close();
        results.releaseScope();
    }
}

} // namespace CVR
