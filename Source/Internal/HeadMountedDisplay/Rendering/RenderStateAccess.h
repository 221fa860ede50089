#pragma once
// What the renderers and warning displays read of the device: the render state's capability
// bits, eye set-ups and poses, the eyes' distortion meshes and projections, and the frame timing.
// One place joins the rendering code to the device's stereo set-up, mesh builder and timing.

#include "HeadMountedDisplay/Rendering/DistortionVertex.h"

#include <cstdint>

namespace CVR {
struct DeviceDescription;
struct PoseRecord;
struct DeviceRenderState;
class FrameTimingEstimator;
}  // namespace CVR

namespace CVR { namespace CAPI { namespace RenderStateAccess {

uint32_t distortionCaps(const DeviceRenderState* renderState);
uint32_t enabledDeviceCaps(const DeviceRenderState* renderState);
int deviceType(const DeviceRenderState* renderState);
bool desktopFlag(const DeviceRenderState* renderState);
// Four floats red, green, blue, alpha.
const float* clearColour(const DeviceRenderState* renderState);

// An eye's distortion mesh packed as 36-byte vertices, with its 16-bit indices, from the
// runtime allocator (freed with freePackedMesh). False when the mesh cannot be built.
struct PackedMesh
{
    DistortionVertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    int vertexCount = 0;
    int indexCount = 0;
};
bool buildPackedMesh(DeviceDescription* device, const DeviceRenderState* renderState, int eye,
                     uint32_t distortionCaps, VignetteGamma gamma, PackedMesh& mesh);
void freePackedMesh(PackedMesh& mesh);

// The texture-coordinate scale and offset of an eye's viewport inside its texture.
void renderScaleOffset(const DeviceRenderState* renderState, int eye, const int textureSize[2],
                       const int viewport[4], float scale[2], float offset[2]);

// Matrices below are 16 floats, row-major (row r, column c at 4r + c).

// The eye's orthographic projection for flat overlays such as the warning panel.
void orthoProjection(const DeviceRenderState* renderState, int eye, float out[16]);

// The eye's start and end timewarp rotations for the pose the eye was rendered with: the
// device's own (its sensor state at the eye's scan-out), the identity without a device state.
void eyeTimewarpMatrices(DeviceDescription* device, const DeviceRenderState* renderState, int eye,
                         const PoseRecord& renderPose, float start[16], float end[16]);

double timeSeconds();
// Spins until the runtime timer reaches the time; returns the seconds waited (0 for the past).
double waitUntilTime(double absoluteSeconds);

bool needsDistortionTime(const FrameTimingEstimator* timing);
double timewarpPointSeconds(const FrameTimingEstimator* timing);
void addDistortionTime(FrameTimingEstimator* timing, double seconds);

}}}  // namespace CVR::CAPI::RenderStateAccess
