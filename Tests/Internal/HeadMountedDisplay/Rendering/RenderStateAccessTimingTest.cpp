// The renderers' access to the frame timing and the runtime timer.
#include "HeadMountedDisplay/Device/FrameTimingEstimator.h"
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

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
