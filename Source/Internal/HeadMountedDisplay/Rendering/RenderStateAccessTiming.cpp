// The frame-timing half of the renderers' access to the device: the runtime timer, the wait for
// the timewarp point and the distortion-time measurements of the device's frame timing.
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

#include "HeadMountedDisplay/Device/FrameTimingEstimator.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"

namespace CVR { namespace CAPI { namespace RenderStateAccess {

double timeSeconds()
{
    return RuntimeTimer::seconds();
}

double waitUntilTime(double absoluteSeconds)
{
    const double start = RuntimeTimer::seconds();
    if (absoluteSeconds <= start)
        return 0.0;
    double now = start;
    while (now < absoluteSeconds)
    {
#if defined(__x86_64__) || defined(__i386__)
        for (int i = 0; i < 5; ++i)
            __builtin_ia32_pause();
#endif
        now = RuntimeTimer::seconds();
    }
    return now - start;
}

// Without a frame timing (a renderer made for tests or tools) nothing is measured and there is
// no timewarp point to wait for.
bool needsDistortionTime(const FrameTimingEstimator* timing)
{
    return timing && timing->needsDistortionTime();
}

double timewarpPointSeconds(const FrameTimingEstimator* timing)
{
    return timing ? timing->getInputs().timewarpPointSeconds : 0.0;
}

void addDistortionTime(FrameTimingEstimator* timing, double seconds)
{
    if (timing)
        timing->addDistortionTime(seconds);
}

}}}  // namespace CVR::CAPI::RenderStateAccess
