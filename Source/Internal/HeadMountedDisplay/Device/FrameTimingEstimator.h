#pragma once
// Predicts, for each frame the application begins, when it starts, when the next one starts,
// when its pixels are scanned out (as a whole and per eye) and when a late orientation
// correction applies; builds an eye's two timewarp matrices from two tracking predictions.
// Times are absolute seconds of the runtime timer.

#include "HeadMountedDisplay/Device/TrackingRecords.h"

#include <cstddef>
#include <cstdint>

namespace CVR
{
class SensorStateReader;
struct HeadsetRenderProfile;

// Up to 12 samples in arrival order; its statistic is the lower quartile.
class MedianDeltaWindow
{
public:
    static constexpr int capacity = 12;

    void add(double sample);
    void clear();
    int getCount() const { return count; }
    double statistic();

private:
    double samples[capacity] = {};
    int count = 0;
    double cached = -1.0;
    bool dirty = false;
};

// What the estimator needs of the device's render profile.
struct FrameTimingProfile
{
    int32_t shutterType = 4;
    double vsyncToNextVsync = 0.0;
    double displayTiming4 = 0.0;   // the fourth display-timing value
    double pixelPersistence = 0.0; // the fifth
};

struct FrameTimingInputs
{
    double frameDelta = 0.0;
    double vsyncToScanout = 0.0;
    double timewarpOffset = 0.0;
    uint32_t frameIndex = 0;
    double thisFrameSeconds = 0.0;
    double timewarpPointSeconds = 0.0;
    double nextFrameSeconds = 0.0;
    double scanoutMidpointSeconds = 0.0;
    double eyeScanoutSeconds[2] = {0.0, 0.0};
    double leftEyeScanoutStart = 0.0;
    double leftEyeScanoutEnd = 0.0;
    double rightEyeScanoutStart = 0.0;
    double rightEyeScanoutEnd = 0.0;
};

class FrameTimingEstimator
{
public:
    // compatibilityMode: display discovery found no direct-mode driver.
    FrameTimingEstimator(bool vsyncEnabled, bool compatibilityMode);

    void setRenderProfile(const FrameTimingProfile& profile);
    // The device's render profile: its shutter type and display timing.
    void setRenderProfile(const HeadsetRenderProfile& profile);
    void reset(uint32_t frameIndex, bool dynamicPrediction, bool sdkRendering);
    // Returns thisFrameSeconds of the frame.
    double beginFrame(uint32_t frameIndex);
    void computeFrame(int32_t shutterType, double frameStart, uint32_t frameIndex);
    void addDistortionTime(double seconds);
    bool needsDistortionTime() const;
    double scanoutDelay();
    void eyeTimewarpMatrices(SensorStateReader& reader, int eye, const PoseRecord& renderPose, RowMatrix4 out[2]);

    const FrameTimingInputs& getInputs() const { return inputs; }
    // The last published inputs, safe to read from another thread.
    FrameTimingInputs readPublished() const;

    // The clock the estimator reads (the runtime timer unless replaced, e.g. by a test).
    using Clock = double (*)();
    void setClock(Clock clock) { this->clock = clock; }

    MedianDeltaWindow frameDeltas;
    MedianDeltaWindow distortionTimes;
    MedianDeltaWindow scanoutDelays;

private:
    void publish();
    double now() const;

    FrameTimingProfile renderProfile;
    bool vsyncEnabled;
    bool dynamicPrediction = false;
    bool sdkRendering = false;
    bool directMode;
    double defaultScanoutDelay;
    double noVsyncDelay;
    double screenDelay = 0.0;
    FrameTimingInputs inputs;
    static constexpr size_t inputWords = (sizeof(FrameTimingInputs) + 3) / 4;
    uint32_t published[2][inputWords] = {}; // copies of inputs, word by word
    uint32_t publishBegin = 0;
    uint32_t publishEnd = 0;
    Clock clock = nullptr;
};

} // namespace CVR
