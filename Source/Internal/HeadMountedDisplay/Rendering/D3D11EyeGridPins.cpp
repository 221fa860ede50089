/*
 * Adapts one eye's distortion rule to the generic grid-pin builder. buildEyeGridPins packs the
 * render state, the eye and its field-of-view scale into a context on its own stack, and
 * buildGridPins hands that back to sampleEye for each channel position. The context is only read
 * and need only live until buildGridPins returns.
 */
#include "HeadMountedDisplay/Rendering/D3D11EyeGridPins.h"

#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/DistortionMesh.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"

namespace CVR { namespace CAPI { namespace D3D11 {

namespace {

struct EyeContext
{
    const DeviceRenderState* state;
    bool rightEye;
    ScaleOffset ndc;
};

PinSample sampleEye(float u, float v, void* context)
{
    const EyeContext& eye = *static_cast<const EyeContext*>(context);
    const float screen[2] = {u, v};
    const DistortionMeshVertex vertex = distortionMeshVertex(screen, eye.rightEye, *eye.state,
                                                             eye.state->eyeDistortions[eye.rightEye ? 1 : 0], eye.ndc);
    PinSample sample;
    for (int i = 0; i < 2; ++i)
    {
        sample.tangentRed[i] = vertex.tanRed[i];
        sample.tangentGreen[i] = vertex.tanGreen[i];
        sample.tangentBlue[i] = vertex.tanBlue[i];
    }
    sample.vignette = vertex.vignetteFactor;
    sample.timewarpFactor = vertex.timewarpFactor;
    return sample;
}

}  // namespace

void buildEyeGridPins(const DeviceRenderState& renderState, int eye, GridPin* pins)
{
    // A nonzero eye counts as the right one, here and in the sample callback, so the scale and the
    // distortion belong to the same eye.
    EyeContext context{&renderState, eye != 0, ndcScaleOffset(renderState.eyeRenderSetups[eye != 0 ? 1 : 0].fov)};
    PinPanel panel{};
    panel.width = renderState.renderProfile.resolution[0];
    panel.height = renderState.renderProfile.resolution[1];
    panel.subpixelOffsets = (renderState.enabledDeviceCaps & 0x400) != 0;
    buildGridPins(pins, panel, sampleEye, &context);
}

}}}  // namespace CVR::CAPI::D3D11
