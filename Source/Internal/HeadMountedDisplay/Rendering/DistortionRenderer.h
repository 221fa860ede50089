#pragma once
// The distortion renderers' common base: takes the two eye images an application rendered and
// draws them through each eye's lens-distortion mesh into the back buffer, then presents. One
// class per render interface; the creation table picks it by the interface code.

#include "HeadMountedDisplay/Device/TrackingRecords.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/RenderApiRecords.h"

#include <cstdint>

namespace CVR {
struct DeviceDescription;
struct DeviceRenderState;
class FrameTimingEstimator;
}  // namespace CVR

namespace CVR { namespace CAPI {

class DistortionRenderer : public RefCountBase<DistortionRenderer>
{
public:
    // What a renderer records of the application's device state before it draws and puts back
    // afterwards (the Direct3D renderers).
    class GraphicsState : public RefCountBase<GraphicsState>
    {
    public:
        virtual void save() = 0;
        virtual void restore() = 0;
    };

    using PostDistortionCallback = void (*)(void* deviceContext);
    using Factory = DistortionRenderer* (*)(DeviceDescription* device, FrameTimingEstimator* timing,
                                            DeviceRenderState* renderState);

    // The renderer of an interface code (1 GL), or null for codes without a renderer here.
    static DistortionRenderer* create(int renderApi, DeviceDescription* device, FrameTimingEstimator* timing,
                                      DeviceRenderState* renderState);
    // The creation table, indexed by interface code 0..5.
    static Factory factory(int renderApi);

    ~DistortionRenderer() override;

    virtual bool initialize(const RenderApiConfig* config) = 0;
    virtual void setEyeTexture(int eye, const EyeTextureRecord* eyeTexture) = 0;
    // The head pose the eye's picture was rendered with: its timewarp re-projects from it.
    void setEyeRenderPose(int eye, const PoseRecord& pose) { eyeRenderPoses[eye == 0 ? 0 : 1] = pose; }
    virtual void finishFrame(bool swapBuffers) = 0;

    int getRenderApi() const { return renderApi; }
    int getOverdriveIndex() const { return overdriveIndex; }

    // Inputs for a latency tester: draw its mark and pixel in finishFrame.
    void setLatencyTestColour(bool active, const uint8_t colour[3]);
    void setLatencyTest2Colour(bool active, const uint8_t colour[3]);
    void setPostDistortionCallback(PostDistortionCallback callback) { postDistortionCallback = callback; }

    // Overdrive scales for a channel that rises and one that falls.
    static constexpr float overdriveRisingScale = 0.1f;
    static constexpr float overdriveFallingScale = 0.05f;

protected:
    DistortionRenderer(int renderApi, DeviceDescription* device, FrameTimingEstimator* timing,
                       DeviceRenderState* renderState)
        : renderApi(renderApi), device(device), frameTiming(timing), renderState(renderState)
    {
    }

    int overdriveIndex = -1;
    bool latencyTestActive = false;
    uint8_t latencyTestColour[3] = {};
    bool latencyTest2Active = false;
    uint8_t latencyTest2Colour[3] = {};
    int renderApi;
    DeviceDescription* device;
    FrameTimingEstimator* frameTiming;
    DeviceRenderState* renderState;
    Ptr<GraphicsState> graphicsState;
    PostDistortionCallback postDistortionCallback = nullptr;
    PoseRecord eyeRenderPoses[2];
};

}}  // namespace CVR::CAPI
