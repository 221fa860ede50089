#include "HeadMountedDisplay/Device/LatencyAccumulator.h"

namespace CVR
{
void LatencyAccumulator::accumulate(const TrackingStateRecord& record)
{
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

} // namespace CVR
