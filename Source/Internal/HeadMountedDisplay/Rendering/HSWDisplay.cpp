/*
 * Picks the warning display for a render interface, tracks its dismissal and supplies the geometry
 * a panel is drawn with. render notes that the runtime draws the panel, then hands the eye to the
 * virtual drawEye, which is empty in the base class. The projection, scale and quad helpers are
 * static and touch no display state.
 */
#include "HeadMountedDisplay/Rendering/HSWDisplay.h"

#include "HeadMountedDisplay/Rendering/GLHSWDisplay.h"
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

namespace CVR { namespace CAPI {

HSWDisplay* HSWDisplay::create(int renderApi, DeviceDescription* device, DeviceRenderState* renderState)
{
    switch (renderApi)
    {
    case RenderApi_None: return new HSWDisplay(RenderApi_None, device, renderState);
    case RenderApi_OpenGL: return new GL::HSWDisplay(device, renderState);
    default: return nullptr;
    }
}

void HSWDisplay::setEnabled(bool enable)
{
    enabled = enable;
    if (!enable && displayed)
    {
        // The request is recorded first, so disabling before dismissibleTime leaves it pending
        // with the panel still displayed; from that time on it completes at once.
        dismissRequested = true;
        if (RenderStateAccess::timeSeconds() >= dismissibleTime)
        {
            onDismissed();
            displayed = false;
            renderedByRuntime = false;
            dismissRequested = false;
        }
    }
}

void HSWDisplay::render(int eye, const EyeTextureRecord* eyeTexture)
{
    renderedByRuntime = true;
    drawEye(eye, eyeTexture);
}

void HSWDisplay::computeOrthoProjections(const DeviceRenderState* renderState, float out[2][16])
{
    for (int eye = 0; eye < 2; ++eye)
        RenderStateAccess::orthoProjection(renderState, eye, out[eye]);
}

float HSWDisplay::panelScale(int deviceType)
{
    return deviceType == 2 ? 0.92f * 0.7f : 0.92f * 1.0f;
}

void HSWDisplay::buildQuad(bool flipInput, QuadVertex out[4])
{
    // The corners zigzag in triangle-strip order, and y runs from -1.1 to 0.9, so the centre is at
    // -0.1 before scaling.
    static const float corners[4][2] = {{-1.0f, -1.1f}, {-1.0f, 0.9f}, {1.0f, -1.1f}, {1.0f, 0.9f}};
    static const float coordinates[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        out[i].x = corners[i][0];
        out[i].y = corners[i][1];
        out[i].z = 0.0f;
        for (uint8_t& channel : out[i].colour)
            channel = 0xFF;
        out[i].u = coordinates[i][0];
        out[i].v = flipInput ? 1.0f - coordinates[i][1] : coordinates[i][1];
    }
}

}}  // namespace CVR::CAPI
