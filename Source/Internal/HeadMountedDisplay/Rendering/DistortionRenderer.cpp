/*
 * Chooses a renderer through a table of creation functions and keeps the latency-test colours for
 * drawing in finishFrame. create looks the code up through factory, so both treat unknown codes
 * the same way.
 */
#include "HeadMountedDisplay/Rendering/DistortionRenderer.h"

#include "HeadMountedDisplay/Rendering/GLDistortionRenderer.h"

namespace CVR { namespace CAPI {

namespace {

// The Direct3D renderers (codes 3, 4, 5) need the Direct3D runtime, which this platform lacks.
const DistortionRenderer::Factory factories[RenderApi_Count] = {
    nullptr, GL::DistortionRenderer::create, nullptr, nullptr, nullptr, nullptr};

}  // namespace

DistortionRenderer::Factory DistortionRenderer::factory(int renderApi)
{
    // The range is checked before indexing, so a negative or too large code gives null just like
    // an empty slot.
    return renderApi >= 0 && renderApi < RenderApi_Count ? factories[renderApi] : nullptr;
}

DistortionRenderer* DistortionRenderer::create(int renderApi, DeviceDescription* device, FrameTimingEstimator* timing,
                                               DeviceRenderState* renderState)
{
    Factory make = factory(renderApi);
    return make ? make(device, timing, renderState) : nullptr;
}

DistortionRenderer::~DistortionRenderer()
{
    graphicsState.clear();
}

void DistortionRenderer::setLatencyTestColour(bool active, const uint8_t colour[3])
{
    // The three bytes are copied even when active is false, so colour must point at readable bytes
    // either way; the array need not outlive the call.
    latencyTestActive = active;
    for (int i = 0; i < 3; ++i)
        latencyTestColour[i] = colour[i];
}

void DistortionRenderer::setLatencyTest2Colour(bool active, const uint8_t colour[3])
{
    latencyTest2Active = active;
    for (int i = 0; i < 3; ++i)
        latencyTest2Colour[i] = colour[i];
}

}}  // namespace CVR::CAPI
