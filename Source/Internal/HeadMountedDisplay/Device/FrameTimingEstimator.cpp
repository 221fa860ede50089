/*
 * Predicts frame and scanout times by chaining each frame onto the end of the one before. reset
 * takes the frame length and delays from the render profile, so setRenderProfile has to come
 * first; beginFrame then picks a start time and computeFrame derives the other times from it.
 * Measured distortion times feed back as the timewarp offset. All results live in inputs, which
 * the owning thread reads directly, while publish copies them into one of two slots for
 * readPublished on other threads.
 */
#include "HeadMountedDisplay/Device/FrameTimingEstimator.h"

#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"
#include "HeadMountedDisplay/Device/SensorStateReader.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"

#include <cmath>
#include <cstring>

namespace CVR
{
namespace
{
// Seconds of slack added to the measured distortion time, so that the late correction starts early
// enough before the next frame.
constexpr double distortionTimeMargin = 0.0035;
constexpr double timewarpOffsetWithoutSdkRendering = -0.004;
} // namespace

// MedianDeltaWindow ----------------------------------------------------------------------------

void MedianDeltaWindow::add(double sample)
{
    // A full window drops its oldest sample; shifting the rest keeps them in arrival order.
    if(count == capacity)
    {
        std::memmove(samples, samples + 1, sizeof(double) * (capacity - 1));
        --count;
    }
    samples[count++] = sample;
    dirty = true;
}

void MedianDeltaWindow::clear()
{
    // cached keeps its old value, so callers check getCount before they rely on the statistic.
    count = 0;
    dirty = true;
}

double MedianDeltaWindow::statistic()
{
    // An empty window returns the last computed value, or -1 when there has been none.
    if(!dirty || count == 0)
        return cached;
    double sorted[capacity];
    // Sorting works on a copy, because add needs the arrival order to know which sample is oldest.
    std::memcpy(sorted, samples, sizeof(double) * size_t(count));
    for(int i = 1; i < count; ++i)
    {
        double value = sorted[i];
        int j = i;
        for(; j > 0 && sorted[j - 1] > value; --j)
            sorted[j] = sorted[j - 1];
        sorted[j] = value;
    }
    // With 12 samples the result is sorted[3], the fourth smallest; with one to three it is the
    // smallest.
    dirty = false;
    // The lower quartile, not the middle: a few slow samples do not pull the estimate up.
    cached = sorted[count / 4];
    return cached;
}

// FrameTimingEstimator -------------------------------------------------------------------------

FrameTimingEstimator::FrameTimingEstimator(bool vsyncEnabled, bool compatibilityMode)
    : vsyncEnabled(vsyncEnabled), directMode(!compatibilityMode),
      defaultScanoutDelay(compatibilityMode ? double(0.013f) : double(0.0001f)), noVsyncDelay(double(0.004f))
{
}

void FrameTimingEstimator::setRenderProfile(const FrameTimingProfile& profile)
{
    renderProfile = profile;
    // Part of every scanout delay below. Values of 0.010 and 0.002 seconds give 0.006.
    screenDelay = 0.5 * profile.displayTiming4 + 0.5 * profile.pixelPersistence;
}

void FrameTimingEstimator::setRenderProfile(const HeadsetRenderProfile& profile)
{
    FrameTimingProfile timing;
    timing.shutterType = profile.shutterType;
    timing.vsyncToNextVsync = profile.displayTiming[0];
    timing.displayTiming4 = profile.displayTiming[3];
    timing.pixelPersistence = profile.displayTiming[4];
    setRenderProfile(timing);
}

double FrameTimingEstimator::now() const { return clock != nullptr ? clock() : RuntimeTimer::seconds(); }

double FrameTimingEstimator::scanoutDelay()
{
    if(!vsyncEnabled)
        return noVsyncDelay + screenDelay;
    // Four samples are needed before the measurement counts. A result outside -0.0001 to 0.06
    // seconds is taken for a bad measurement and the default is used.
    if(dynamicPrediction && scanoutDelays.getCount() > 3)
    {
        double measured = scanoutDelays.statistic();
        if(measured > -0.0001 && measured < 0.06)
            return measured + screenDelay;
    }
    return defaultScanoutDelay + screenDelay;
}

void FrameTimingEstimator::reset(uint32_t frameIndex, bool dynamic, bool sdk)
{
    dynamicPrediction = dynamic;
    sdkRendering = sdk;
    frameDeltas.clear();
    distortionTimes.clear();
    scanoutDelays.clear();
    inputs.frameIndex = frameIndex;
    // Zero marks that no frame has begun, which makes the next beginFrame start from the clock.
    inputs.thisFrameSeconds = 0.0;
    inputs.nextFrameSeconds = 0.0;
    // Without vsync there is no frame length to predict with, so a frame's start and the next
    // frame's start coincide.
    inputs.frameDelta = vsyncEnabled ? renderProfile.vsyncToNextVsync : 0.0;
    // The windows were emptied above, so this is the fixed delay for the vsync setting plus
    // screenDelay.
    inputs.vsyncToScanout = scanoutDelay();
    inputs.timewarpOffset = 0.0;
    publish();
}

double FrameTimingEstimator::beginFrame(uint32_t frameIndex)
{
    double present = now();
    // With a frame of 0.013 seconds, a predicted start of 10.013 stands when the clock says
    // 10.015, which keeps frames evenly spaced. At 10.040 the gap of 0.027 exceeds a frame and the
    // start becomes 10.040.
    double start = inputs.nextFrameSeconds;
    // Frames begun without other timing input would advance by one frame's time per call
    // whatever the real time, and predictions would run ahead until they are clamped: a start
    // that has drifted more than a frame from the present is moved to the present.
    if(start == 0.0 || std::fabs(start - present) > inputs.frameDelta + 1e-9)
        start = present;
    computeFrame(renderProfile.shutterType, start, frameIndex);
    publish();
    return inputs.thisFrameSeconds;
}

void FrameTimingEstimator::computeFrame(int32_t shutterType, double frameStart, uint32_t frameIndex)
{
    // For a start of 10.000, a frame of 0.020 and a delay of 0.005, the next frame starts at
    // 10.020, scanout runs from 10.025 to 10.045 and its midpoint is 10.035. With shutter type 2
    // the left eye is centred on 10.030 and the right on 10.040.
    double d = inputs.frameDelta;
    inputs.thisFrameSeconds = frameStart;
    inputs.frameIndex = frameIndex;
    inputs.nextFrameSeconds = frameStart + d;
    double scanoutStart = inputs.nextFrameSeconds + inputs.vsyncToScanout;
    inputs.scanoutMidpointSeconds = scanoutStart + d / 2;
    // An offset of 0 means no timewarp is scheduled, and the point is then 0 too, not a time.
    inputs.timewarpPointSeconds =
        inputs.timewarpOffset == 0.0 ? 0.0 : inputs.nextFrameSeconds + inputs.timewarpOffset;
    switch(shutterType)
    {
    // The whole panel shows at one moment, so start and end are equal and both timewarp matrices
    // are predicted for the same time.
    case 0:
        inputs.eyeScanoutSeconds[0] = inputs.eyeScanoutSeconds[1] = inputs.scanoutMidpointSeconds;
        inputs.leftEyeScanoutStart = inputs.leftEyeScanoutEnd = inputs.scanoutMidpointSeconds;
        inputs.rightEyeScanoutStart = inputs.rightEyeScanoutEnd = inputs.scanoutMidpointSeconds;
        return;
    case 1:
        inputs.eyeScanoutSeconds[0] = inputs.eyeScanoutSeconds[1] = inputs.scanoutMidpointSeconds;
        break;
    // The eyes are scanned one after the other, the left first here and the right first in the
    // next case, so their midpoints lie at a quarter and three quarters of the frame.
    case 2:
        inputs.eyeScanoutSeconds[0] = scanoutStart + 0.25 * d;
        inputs.eyeScanoutSeconds[1] = scanoutStart + 0.75 * d;
        break;
    case 3:
        inputs.eyeScanoutSeconds[0] = scanoutStart + 0.75 * d;
        inputs.eyeScanoutSeconds[1] = scanoutStart + 0.25 * d;
        break;
    default:
        return;
    }
    // Both eyes get the whole scanout even when each fills half of it, because the mesh's timewarp
    // factor is already a position within the whole scanout.
    inputs.leftEyeScanoutStart = inputs.rightEyeScanoutStart = scanoutStart;
    inputs.leftEyeScanoutEnd = inputs.rightEyeScanoutEnd = scanoutStart + d;
}

void FrameTimingEstimator::addDistortionTime(double seconds)
{
    // A negative time adds no sample but still lets the offset below be worked out again.
    if(seconds >= 0.0)
        distortionTimes.add(seconds);
    // The offset stays 0 without vsync, and with SDK rendering until the window is full. After
    // that a quartile of 0.0020 gives -0.0055 seconds, counted from the next frame's start.
    double offset = 0.0;
    if(vsyncEnabled && !sdkRendering)
        offset = timewarpOffsetWithoutSdkRendering;
    else if(vsyncEnabled && distortionTimes.getCount() >= MedianDeltaWindow::capacity)
        offset = -(distortionTimes.statistic() + distortionTimeMargin);
    if(offset != inputs.timewarpOffset)
    {
        // timewarpPointSeconds follows at the next computeFrame.
        inputs.timewarpOffset = offset;
        publish();
    }
}

bool FrameTimingEstimator::needsDistortionTime() const
{
    return vsyncEnabled && distortionTimes.getCount() < MedianDeltaWindow::capacity;
}

// The words are stored with release and loaded with acquire ordering (no fences, which
// ThreadSanitizer cannot follow): a reader that sees a word of a newer publication also sees that
// publication's begin mark, and reads again.
void FrameTimingEstimator::publish()
{
    // Only one thread may publish, since the counter is read and advanced without a lock. Odd and
    // even publications use different slots, so the slot named by publishEnd stays whole while the
    // next one is being written.
    uint32_t next = publishBegin + 1;
    __atomic_store_n(&publishBegin, next, __ATOMIC_RELAXED);
    uint32_t words[inputWords] = {};
    std::memcpy(words, &inputs, sizeof inputs);
    for(size_t i = 0; i < inputWords; ++i)
        __atomic_store_n(&published[next & 1][i], words[i], __ATOMIC_RELEASE);
    __atomic_store_n(&publishEnd, next, __ATOMIC_RELEASE);
}

FrameTimingInputs FrameTimingEstimator::readPublished() const
{
    FrameTimingInputs copy;
    for(;;)
    {
        uint32_t end = __atomic_load_n(&publishEnd, __ATOMIC_ACQUIRE);
        uint32_t words[inputWords];
        for(size_t i = 0; i < inputWords; ++i)
            words[i] = __atomic_load_n(&published[end & 1][i], __ATOMIC_ACQUIRE);
        std::memcpy(&copy, words, sizeof copy);
        // Equal marks mean that no newer publication had begun, so the words belong together.
        // Otherwise the copy may mix two publications and is read again.
        if(__atomic_load_n(&publishBegin, __ATOMIC_ACQUIRE) == end)
            return copy;
    }
}

void FrameTimingEstimator::eyeTimewarpMatrices(SensorStateReader& reader, int eye, const PoseRecord& renderPose,
                                               RowMatrix4 out[2])
{
    double times[2];
    // With vsync the two times are the start and end of scanout, between which the mesh blends.
    // Without it no scanout time is known, and both matrices use one estimate from the present.
    if(vsyncEnabled)
    {
        times[0] = eye == 0 ? inputs.leftEyeScanoutStart : inputs.rightEyeScanoutStart;
        times[1] = eye == 0 ? inputs.leftEyeScanoutEnd : inputs.rightEyeScanoutEnd;
    }
    else
        times[0] = times[1] = now() + screenDelay + noVsyncDelay;
    // The conjugate of the render orientation, which undoes the rotation the image was drawn with.
    // If the head has not moved since, D is the identity and so is the matrix.
    const double r[4] = {-double(renderPose.orientation[0]), -double(renderPose.orientation[1]),
                         -double(renderPose.orientation[2]), double(renderPose.orientation[3])};
    for(int i = 0; i < 2; ++i)
    {
        TrackingState state;
        reader.getStateAt(times[i], state);
        const float* h = state.headPose.pose.orientation;
        // D = conjugate(render) * head
        double x = r[3] * h[0] + r[0] * h[3] + r[1] * h[2] - r[2] * h[1];
        double y = r[3] * h[1] - r[0] * h[2] + r[1] * h[3] + r[2] * h[0];
        double z = r[3] * h[2] + r[0] * h[1] - r[1] * h[0] + r[2] * h[3];
        double w = r[3] * h[3] - r[0] * h[0] - r[1] * h[1] - r[2] * h[2];
        float* m = out[i].m;
        // The usual matrix of a unit quaternion, except that the terms coupling x with y or z have
        // their sign flipped. That is the same rotation with the x axis mirrored.
        m[0] = float(1 - 2 * (y * y + z * z));
        m[1] = float(-(2 * (x * y - w * z)));
        m[2] = float(-(2 * (x * z + w * y)));
        m[3] = 0.0f;
        m[4] = float(-(2 * (x * y + w * z)));
        m[5] = float(1 - 2 * (x * x + z * z));
        m[6] = float(2 * (y * z - w * x));
        m[7] = 0.0f;
        m[8] = float(-(2 * (x * z - w * y)));
        m[9] = float(2 * (y * z + w * x));
        m[10] = float(1 - 2 * (x * x + y * y));
        m[11] = 0.0f;
        m[12] = m[13] = m[14] = 0.0f;
        m[15] = 1.0f;
    }
}

} // namespace CVR
