/*
 * Checks the frame timing arithmetic against a clock that the cases move by hand, so the expected
 * times can be written as exact numbers. A profile gives the frame interval, the shutter type and
 * the delays; reset turns these into the starting inputs, and beginFrame then places a frame and
 * derives its scan-out and timewarp times. Measured distortion times pass through a window of
 * twelve samples before they move the timewarp point. The last case turns a render pose and the
 * predicted head into matrices.
 */
#include "HeadMountedDisplay/Device/FrameTimingEstimator.h"
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"
#include "HeadMountedDisplay/Device/SensorStateReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CVR;

namespace
{
// Shared by the cases and read through testClock, so assigning to it moves the estimator's
// present.
double presentSeconds = 100.0;
double testClock() { return presentSeconds; }

// The last two values are chosen so that half of each adds up to 0.002 + 0.001 = 0.003, the term
// that the expected scan-out delays below carry.
FrameTimingProfile profile(int32_t shutterType)
{
    FrameTimingProfile result;
    result.shutterType = shutterType;
    result.vsyncToNextVsync = 0.0133;
    result.displayTiming4 = 0.004;
    result.pixelPersistence = 0.002;
    return result;
}

class FrameTimingEstimatorTest : public ::testing::Test
{
protected:
    // The profile is set before reset, because the frame interval and delays checked right after a
    // reset come from it.
    void SetUp() override
    {
        presentSeconds = 100.0;
        timing.setClock(testClock);
        timing.setRenderProfile(profile(1));
        timing.reset(0, false, false);
    }
    FrameTimingEstimator timing{true, true};
};
} // namespace

TEST(MedianDeltaWindowTest, TheStatisticIsTheLowerQuartileOfTheLastTwelve)
{
    MedianDeltaWindow window;
    // Sorted, the five samples are 1 to 5, and the lower quartile is at index 5 / 4 = 1, which
    // holds 2.
    for(double sample : {5.0, 1.0, 4.0, 2.0, 3.0})
        window.add(sample);
    EXPECT_EQ(window.statistic(), 2.0);
    // The window then holds 10 to 21, and index 12 / 4 = 3 gives 13.
    for(int i = 0; i < 12; ++i)
        window.add(10.0 + i); // the first five drop out
    EXPECT_EQ(window.getCount(), 12);
    EXPECT_EQ(window.statistic(), 13.0);
}

TEST_F(FrameTimingEstimatorTest, AfterResetTheFrameTimeIsTheDisplaysAndTheDelayTheDefault)
{
    const FrameTimingInputs& inputs = timing.getInputs();
    EXPECT_DOUBLE_EQ(inputs.frameDelta, 0.0133);
    // The default delay is a float widened to double, so the expected value is widened the same
    // way; a plain 0.013 would differ by more than the comparison allows.
    EXPECT_DOUBLE_EQ(inputs.vsyncToScanout, double(0.013f) + 0.003);
    EXPECT_EQ(inputs.timewarpOffset, 0.0);
    FrameTimingInputs published = timing.readPublished();
    EXPECT_DOUBLE_EQ(published.vsyncToScanout, inputs.vsyncToScanout);

    // The default delay depends on both constructor flags: 0.013 with both set, 0.0001 without the
    // second and 0.004 without the first. Without the first the frame interval is 0 as well.
    FrameTimingEstimator direct(true, false);
    direct.setRenderProfile(profile(1));
    direct.reset(0, false, false);
    EXPECT_DOUBLE_EQ(direct.getInputs().vsyncToScanout, double(0.0001f) + 0.003);
    FrameTimingEstimator noVsync(false, true);
    noVsync.setRenderProfile(profile(1));
    noVsync.reset(0, false, false);
    EXPECT_EQ(noVsync.getInputs().frameDelta, 0.0);
    EXPECT_DOUBLE_EQ(noVsync.getInputs().vsyncToScanout, double(0.004f) + 0.003);
}

TEST_F(FrameTimingEstimatorTest, TheDevicesRenderProfileGivesTheShutterAndTiming)
{
    HeadsetRenderProfile device;
    device.shutterType = 2;
    // These entries are floats, which is why the expected sums below widen each one before adding.
    device.displayTiming[0] = 0.0133f;
    device.displayTiming[3] = 0.004f;
    device.displayTiming[4] = 0.002f;
    FrameTimingEstimator fromDevice(true, true);
    fromDevice.setClock(testClock);
    fromDevice.setRenderProfile(device);
    fromDevice.reset(0, false, false);
    EXPECT_DOUBLE_EQ(fromDevice.getInputs().frameDelta, double(0.0133f));
    EXPECT_DOUBLE_EQ(fromDevice.getInputs().vsyncToScanout, double(0.013f) + 0.5 * double(0.004f) + 0.5 * double(0.002f));
    fromDevice.beginFrame(0);
    const FrameTimingInputs& inputs = fromDevice.getInputs();
    EXPECT_NEAR(inputs.eyeScanoutSeconds[0], inputs.leftEyeScanoutStart + 0.25 * inputs.frameDelta, 1e-9);
}

TEST_F(FrameTimingEstimatorTest, FramesFollowOneAnotherAndAreRebasedWhenTheyDriftFromThePresent)
{
    EXPECT_DOUBLE_EQ(timing.beginFrame(0), 100.0);
    EXPECT_DOUBLE_EQ(timing.beginFrame(1), 100.0133);
    // Called faster than the display runs, frames would run ahead of the present without end:
    // two frames ahead, the next one starts at the present again.
    EXPECT_DOUBLE_EQ(timing.beginFrame(2), 100.0);
    // A late frame starts at the present.
    presentSeconds = 100.5;
    EXPECT_DOUBLE_EQ(timing.beginFrame(4), 100.5);
    // The next time in sequence, 100.5 + 0.0133 = 100.5133, is only 0.0033 s ahead of the present,
    // so it is kept and not rebased.
    presentSeconds = 100.51;
    EXPECT_DOUBLE_EQ(timing.beginFrame(5), 100.5133);
    EXPECT_EQ(timing.getInputs().frameIndex, 5u);
}

TEST_F(FrameTimingEstimatorTest, TheShutterTypeSetsTheEyesScanoutTimes)
{
    struct Case
    {
        int32_t shutterType;
        double left;  // in frames after the scan-out start
        double right;
        double start;
        double end;
    };
    const double mid = 0.5;
    // Type 0 puts both eyes and the start and end at mid-frame. Type 1 scans both eyes over the
    // whole frame, so each has its middle at one half. Type 2 scans the left eye in the first half
    // and the right in the second, with middles at 0.25 and 0.75; type 3 reverses the eyes.
    const Case cases[] = {{0, mid, mid, mid, mid}, {1, mid, mid, 0, 1}, {2, 0.25, 0.75, 0, 1}, {3, 0.75, 0.25, 0, 1}};
    for(const Case& c : cases)
    {
        timing.setRenderProfile(profile(c.shutterType));
        timing.reset(0, false, false);
        timing.beginFrame(0);
        const FrameTimingInputs& inputs = timing.getInputs();
        double d = inputs.frameDelta;
        double scanoutStart = inputs.nextFrameSeconds + inputs.vsyncToScanout;
        EXPECT_DOUBLE_EQ(inputs.scanoutMidpointSeconds, scanoutStart + d / 2);
        EXPECT_NEAR(inputs.eyeScanoutSeconds[0], scanoutStart + c.left * d, 1e-9) << c.shutterType;
        EXPECT_NEAR(inputs.eyeScanoutSeconds[1], scanoutStart + c.right * d, 1e-9) << c.shutterType;
        EXPECT_NEAR(inputs.leftEyeScanoutStart, scanoutStart + c.start * d, 1e-9) << c.shutterType;
        EXPECT_NEAR(inputs.rightEyeScanoutEnd, scanoutStart + c.end * d, 1e-9) << c.shutterType;
    }
    // A new estimator holds no times from the types above, so the zeros show that type 4 sets
    // none.
    FrameTimingEstimator unknown(true, true);
    unknown.setClock(testClock);
    unknown.setRenderProfile(profile(4));
    unknown.reset(0, false, false);
    unknown.beginFrame(0);
    EXPECT_EQ(unknown.getInputs().eyeScanoutSeconds[0], 0.0);
    EXPECT_EQ(unknown.getInputs().leftEyeScanoutEnd, 0.0);
}

TEST_F(FrameTimingEstimatorTest, DistortionTimesSetTheTimewarpPoint)
{
    timing.addDistortionTime(0.002);
    EXPECT_DOUBLE_EQ(timing.getInputs().timewarpOffset, -0.004); // vsync, no renderer

    // With the last argument true, the offset waits for measurements: it stays 0 through eleven
    // samples and is set by the twelfth.
    timing.reset(0, false, true);
    for(int i = 0; i < 11; ++i)
    {
        EXPECT_TRUE(timing.needsDistortionTime());
        timing.addDistortionTime(0.001 * (i + 1));
        EXPECT_EQ(timing.getInputs().timewarpOffset, 0.0);
    }
    timing.addDistortionTime(0.012);
    EXPECT_FALSE(timing.needsDistortionTime());
    // The samples run from 0.001 to 0.012, so the lower quartile at index 3 is 0.004. The fixed
    // 0.0035 is added to it, which puts the timewarp point 0.0075 s before the next frame.
    EXPECT_DOUBLE_EQ(timing.getInputs().timewarpOffset, -(0.004 + 0.0035));
    EXPECT_DOUBLE_EQ(timing.readPublished().timewarpOffset, -(0.004 + 0.0035));
    timing.beginFrame(0);
    EXPECT_DOUBLE_EQ(timing.getInputs().timewarpPointSeconds, timing.getInputs().nextFrameSeconds - 0.0075);
}

TEST_F(FrameTimingEstimatorTest, TimewarpMatricesRotateFromTheRenderPoseToThePredictedHead)
{
    SensorStateReader noBlock; // the head stays at identity
    PoseRecord renderPose;
    RowMatrix4 matrices[2];
    timing.beginFrame(0);
    timing.eyeTimewarpMatrices(noBlock, 0, renderPose, matrices);
    for(int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(matrices[1].m[i], i % 5 == 0 ? 1.0f : 0.0f) << i; // identity

    // Rendered with the head turned 90 degrees left about the vertical: the x axis is mirrored.
    renderPose.orientation[1] = float(std::sin(M_PI / 4));
    // A quaternion holds half the angle, so a turn of 90 degrees uses the sine and cosine of 45,
    // in y and w.
    renderPose.orientation[3] = float(std::cos(M_PI / 4));
    timing.eyeTimewarpMatrices(noBlock, 1, renderPose, matrices);
    EXPECT_NEAR(matrices[0].m[0], 0.0f, 1e-6);
    // The signs of m[2] and m[8] fix the direction of the turn; turning the other way would
    // exchange them.
    EXPECT_NEAR(matrices[0].m[2], 1.0f, 1e-6);
    EXPECT_NEAR(matrices[0].m[8], -1.0f, 1e-6);
    EXPECT_NEAR(matrices[0].m[5], 1.0f, 1e-6);
    EXPECT_EQ(matrices[0].m[15], 1.0f);
}
