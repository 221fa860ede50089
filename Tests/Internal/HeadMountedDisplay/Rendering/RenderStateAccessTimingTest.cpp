// The renderers' access to the frame timing, the runtime timer and the device's timewarp.
#include "HeadMountedDisplay/Device/FrameTimingEstimator.h"
#include "HeadMountedDisplay/Device/HMDState.h"
#include "HeadMountedDisplay/Device/PublishedSensorState.h"
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

#include <cmath>
#include <cstring>

#include "../Kernel/RuntimeTestSupport.h"

using namespace CVR;
using namespace CVR::CAPI;

namespace {

class RenderStateAccessTimingTest : public RuntimeTest
{
};

}  // namespace

TEST_F(RenderStateAccessTimingTest, DistortionTimesAreMeasuredUntilTwelveAreHeld)
{
    EXPECT_FALSE(RenderStateAccess::needsDistortionTime(nullptr));
    EXPECT_DOUBLE_EQ(RenderStateAccess::timewarpPointSeconds(nullptr), 0.0);
    RenderStateAccess::addDistortionTime(nullptr, 0.001);  // nothing to record into

    FrameTimingEstimator timing(true, true);
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE(RenderStateAccess::needsDistortionTime(&timing)) << i;
        RenderStateAccess::addDistortionTime(&timing, 0.002);
    }
    EXPECT_FALSE(RenderStateAccess::needsDistortionTime(&timing));
    EXPECT_EQ(timing.distortionTimes.getCount(), 12);
    EXPECT_DOUBLE_EQ(RenderStateAccess::timewarpPointSeconds(&timing), timing.getInputs().timewarpPointSeconds);
}

TEST_F(RenderStateAccessTimingTest, WaitsOnlyForTimesAhead)
{
    const double now = RenderStateAccess::timeSeconds();
    EXPECT_DOUBLE_EQ(RenderStateAccess::waitUntilTime(now - 1.0), 0.0);
    const double target = RenderStateAccess::timeSeconds() + 0.002;
    EXPECT_GT(RenderStateAccess::waitUntilTime(target), 0.0);
    EXPECT_GE(RenderStateAccess::timeSeconds(), target);
}

// For the renderer's tests, whose file sees the stereo set-up's records and not the frame
// timing's: a frame timing with vertical sync, and the count of distortion times it holds.
FrameTimingEstimator* makeRendererTestFrameTiming()
{
    return new FrameTimingEstimator(true, true);
}

int rendererTestDistortionTimeCount(FrameTimingEstimator* timing)
{
    return timing->distortionTimes.getCount();
}

void deleteRendererTestFrameTiming(FrameTimingEstimator* timing)
{
    delete timing;
}

// The renderers' timewarp rotations are the device's own: a device state whose sensor block
// shows the head turned from the pose the eye was rendered with gives that turn; a handle
// without a state gives the identity.
TEST_F(RenderStateAccessTimingTest, TimewarpRotationsAreTheDevicesOwn)
{
    float start[16], end[16];
    const PoseRecord renderPose;
    RenderStateAccess::eyeTimewarpMatrices(nullptr, nullptr, 0, renderPose, start, end);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(start[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
        EXPECT_EQ(end[i], start[i]) << i;
    }

    // A still head turned a quarter turn about the vertical, published in a block of this process.
    alignas(8) SensorStateBlock block{};
    PublishedSensorState turned;
    turned.statusFlags = statusOrientationTracked | statusHmdConnected;
    turned.worldFromSensor.pose.orientation[1] = std::sin(M_PI / 4);
    turned.worldFromSensor.pose.orientation[3] = std::cos(M_PI / 4);
    std::memcpy(block.slots[1], &turned, sizeof turned);
    block.updateBegin = block.updateEnd = 1;

    Service::DeviceNetworkInfo network;
    DeviceInfo info;
    info.resolution[0] = 1920;
    info.resolution[1] = 1080;
    HMDState* state = new HMDState(network, info, nullptr, nullptr);
    state->sensorReader.setBlock(&block);
    ASSERT_NE(state->description, nullptr);
    RowMatrix4 expected[2];
    state->frameTiming.eyeTimewarpMatrices(state->sensorReader, 1, renderPose, expected);
    RenderStateAccess::eyeTimewarpMatrices(state->description, &state->renderState, 1, renderPose, start, end);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(start[i], expected[0].m[i]) << i;
        EXPECT_FLOAT_EQ(end[i], expected[1].m[i]) << i;
    }
    EXPECT_NEAR(start[0], 0.0f, 1e-6) << "a quarter turn, not the identity";
    delete state;
}
