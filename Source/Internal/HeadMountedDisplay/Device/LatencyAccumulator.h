#pragma once
// Sums the vision timings of the tracking results handed to the application, one result per
// camera frame. The sums are offered through a latency observer; nothing in this runtime reads
// them yet.

#include "HeadMountedDisplay/Device/TrackingRecords.h"
#include "HeadMountedDisplay/Kernel/DelegatedFile.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/Observer.h"
#include "HeadMountedDisplay/Kernel/String.h"

#include <atomic>
#include <cstdint>

namespace CVR
{
namespace CAPI
{
// What the latency statistics would publish: the accumulated vision timings.
struct LatencyStatisticsResults
{
    double visionProcessingSum = 0.0;
    double visionFrameLatencySum = 0.0;
    int32_t count = 0;
};

using LatencyDelegate = Delegate1<LatencyStatisticsResults*>;
} // namespace CAPI

class LatencyAccumulator
{
public:
    LatencyAccumulator();

    // Called for every tracking result, on the thread that asks for it; takes no lock.
    void accumulate(const TrackingStateRecord& record);

    double getVisionProcessingSum() const { return visionProcessingSum; }
    double getVisionFrameLatencySum() const { return visionFrameLatencySum; }
    int32_t getCount() const { return count; }

private:
    std::atomic<uint32_t> words[2];
    double visionProcessingSum = 0.0;
    double visionFrameLatencySum = 0.0;
    uint32_t lastCameraFrameCounter = 0xFFFFFFFFu;
    int32_t count = 0;
    ObserverScope<CAPI::LatencyDelegate> results;
    Lock lock{10000};
};

// Would write the latency results to a file; the file is never opened in this runtime.
class LatencyResultsRecorder
{
public:
    LatencyResultsRecorder() = default;
    ~LatencyResultsRecorder();

private:
    ObserverScope<CAPI::LatencyDelegate> results;
    String fields[9];
    DelegatedFile file;
};

} // namespace CVR
