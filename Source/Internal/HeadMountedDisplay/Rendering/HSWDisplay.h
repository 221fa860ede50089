#pragma once
// The health-and-safety warning display: a 1024 x 512 picture drawn as a translucent panel into
// each eye's image before the distortion. The base class holds the display state and draws
// nothing; each render interface has a subclass that draws.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/RenderApiRecords.h"

#include <cstdint>

namespace CVR {
struct DeviceDescription;
struct DeviceRenderState;
}  // namespace CVR

namespace CVR { namespace CAPI {

class HSWDisplay : public RefCountBase<HSWDisplay>
{
public:
    // One vertex of the panel quad: position, colour bytes R, G, B, A, texture coordinate.
    struct QuadVertex
    {
        float x, y, z;
        uint8_t colour[4];
        float u, v;
    };
    static_assert(sizeof(QuadVertex) == 24, "the warning quad's vertex is 24 bytes");

    // The display of an interface code: 0 the base, 1 GL; null for the others (the Direct3D
    // displays need the Direct3D runtime, which this platform lacks).
    static HSWDisplay* create(int renderApi, DeviceDescription* device, DeviceRenderState* renderState);

    ~HSWDisplay() override {}

    void setEnabled(bool enable);

    virtual bool initialize(const RenderApiConfig*) { return true; }
    virtual void shutdown() {}
    virtual void render(int eye, const EyeTextureRecord* eyeTexture);
    virtual void onShown() {}
    virtual void onDismissed() {}
    virtual void drawEye(int, const EyeTextureRecord*) {}
    virtual void unloadGraphics() {}
    virtual void loadGraphics() {}

    // The built-in picture (a TGA file) and its size.
    static const unsigned char* warningPicture(int* size);
    // Each eye's orthographic projection for the panel, from the render state (16 floats,
    // row-major).
    static void computeOrthoProjections(const DeviceRenderState* renderState, float out[2][16]);
    // The panel's scale: s = 0.92 x 0.7 for device type 2, else 0.92; the quad is scaled by
    // (s, s / 2).
    static float panelScale(int deviceType);
    // The four quad vertices, texture v running the other way with flip input.
    static void buildQuad(bool flipInput, QuadVertex out[4]);

    bool isEnabled() const { return enabled; }
    bool isDisplayed() const { return displayed; }
    bool isRenderedByRuntime() const { return renderedByRuntime; }
    bool isDismissRequested() const { return dismissRequested; }
    bool isUnloadRequested() const { return unloadRequested; }
    int getRenderApi() const { return renderApi; }
    void setRenderEnabled(bool enable) { renderEnabled = enable; }

protected:
    HSWDisplay(int renderApi, DeviceDescription* device, DeviceRenderState* renderState)
        : device(device), renderApi(renderApi), renderState(renderState)
    {
    }

    bool enabled = true;
    bool displayed = false;
    bool renderedByRuntime = false;
    bool dismissRequested = false;
    bool renderEnabled = true;
    bool unloadRequested = false;
    double dismissibleTime = 0.0;
    DeviceDescription* device;
    int renderApi;
    DeviceRenderState* renderState;
};

}}  // namespace CVR::CAPI
