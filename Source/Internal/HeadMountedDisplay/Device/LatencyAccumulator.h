#pragma once
// Sums the vision timings of the tracking results handed to the application, one result per
// camera frame. Nothing in this runtime reads the sums yet; they are kept for the latency
// statistics.

#include "HeadMountedDisplay/Device/TrackingRecords.h"

#include <cstdint>

namespace CVR
{
class LatencyAccumulator
{
public:
    void accumulate(const TrackingStateRecord& record);

    double getVisionProcessingSum() const { return visionProcessingSum; }
    double getVisionFrameLatencySum() const { return visionFrameLatencySum; }
    int32_t getCount() const { return count; }

private:
    double visionProcessingSum = 0.0;
    double visionFrameLatencySum = 0.0;
    uint32_t lastCameraFrameCounter = 0xFFFFFFFFu;
    int32_t count = 0;
};

} // namespace CVR
