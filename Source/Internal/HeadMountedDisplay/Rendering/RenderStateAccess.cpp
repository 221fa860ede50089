// The geometry half of the renderers' access to the device: capability bits, eye set-ups, the
// eyes' distortion meshes packed for upload, texture scale-offsets and projections, all from the
// device's render state.
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/DistortionMesh.h"
#include "HeadMountedDisplay/Device/HmdCApi.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"
#include "HeadMountedDisplay/Kernel/Allocator.h"

namespace CVR { namespace CAPI { namespace RenderStateAccess {

namespace {

int eyeSlot(int eye)
{
    return eye == 0 ? 0 : 1;
}

void copyMatrix(const RowMatrix4& matrix, float out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = matrix.m[i];
}

}  // namespace

uint32_t distortionCaps(const DeviceRenderState* renderState)
{
    return renderState ? renderState->distortionCaps : 0;
}

uint32_t enabledDeviceCaps(const DeviceRenderState* renderState)
{
    return renderState ? renderState->enabledDeviceCaps : 0;
}

int deviceType(const DeviceRenderState* renderState)
{
    return renderState ? renderState->info.deviceType : 0;
}

bool desktopFlag(const DeviceRenderState* renderState)
{
    return renderState && renderState->info.desktopFlag != 0;
}

// Nothing in the runtime sets a clear colour: the distortion clears to transparent black.
const float* clearColour(const DeviceRenderState*)
{
    static const float transparentBlack[4] = {0, 0, 0, 0};
    return transparentBlack;
}

bool buildPackedMesh(DeviceDescription*, const DeviceRenderState* renderState, int eye, uint32_t caps,
                     VignetteGamma gamma, PackedMesh& packed)
{
    packed = PackedMesh();
    if (!renderState)
        return false;
    const EyeRenderSetup& setup = renderState->eyeRenderSetups[eyeSlot(eye)];
    DistortionMeshRecord mesh;
    if (!buildDistortionMesh(*renderState, setup.eye, setup.fov, &mesh))
        return false;
    packed.vertices = static_cast<DistortionVertex*>(
        Allocator::current()->allocate(sizeof(DistortionVertex) * static_cast<size_t>(mesh.vertexCount)));
    if (!packed.vertices)
    {
        destroyDistortionMesh(&mesh);
        return false;
    }
    for (int i = 0; i < mesh.vertexCount; ++i)
    {
        const DistortionMeshVertex& source = mesh.vertices[i];
        packed.vertices[i] = packDistortionVertex(source.screenPosition, source.timewarpFactor, source.vignetteFactor,
                                                  source.tanRed, source.tanGreen, source.tanBlue, caps, gamma);
    }
    packed.vertexCount = mesh.vertexCount;
    // The indices are handed over as they are; the mesh's vertex array goes.
    packed.indices = mesh.indices;
    packed.indexCount = mesh.indexCount;
    mesh.indices = nullptr;
    destroyDistortionMesh(&mesh);
    return true;
}

void freePackedMesh(PackedMesh& mesh)
{
    Allocator::current()->free(mesh.vertices);
    Allocator::current()->free(mesh.indices);
    mesh = PackedMesh();
}

void renderScaleOffset(const DeviceRenderState* renderState, int eye, const int textureSize[2], const int viewport[4],
                       float scale[2], float offset[2])
{
    const ScaleOffset uv =
        computeRenderScaleOffset(renderState->eyeRenderSetups[eyeSlot(eye)].fov, textureSize, viewport);
    scale[0] = uv.scale[0];
    scale[1] = uv.scale[1];
    offset[0] = uv.offset[0];
    offset[1] = uv.offset[1];
}

void orthoProjection(const DeviceRenderState* renderState, int eye, float out[16])
{
    const EyeRenderSetup& setup = renderState->eyeRenderSetups[eyeSlot(eye)];
    const RowMatrix4 projection = makeProjection(setup.fov, 0.01f, 10000.0f, true);
    const float scale[2] = {1.0f / setup.pixelsPerTanAngleAtCentre[0], 1.0f / setup.pixelsPerTanAngleAtCentre[1]};
    copyMatrix(makeOrthoSubProjection(projection, scale, 1.5f, setup.viewAdjust[0]), out);
}

// The rotations come from the device state's sensor reader and frame timing, which a device
// handle reaches through its state; without one both are the identity, so the picture is not
// re-projected.
void eyeTimewarpMatrices(DeviceDescription* device, const DeviceRenderState*, int eye, const PoseRecord& renderPose,
                         float start[16], float end[16])
{
    RowMatrix4 matrices[2];
    for (RowMatrix4& matrix : matrices)
        for (int i = 0; i < 16; ++i)
            matrix.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    HmdCApi::getEyeTimewarpMatrices(device, eye, renderPose, matrices);
    copyMatrix(matrices[0], start);
    copyMatrix(matrices[1], end);
}

}}}  // namespace CVR::CAPI::RenderStateAccess
