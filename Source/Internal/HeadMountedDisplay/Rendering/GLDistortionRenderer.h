#pragma once
// The GL distortion renderer: draws the application's two eye textures through the eyes'
// distortion meshes into the back buffer, in a GL context of its own that shares the
// application's objects, with chromatic correction, vignette, timewarp, sRGB output, overdrive
// and the latency marks, then presents.

#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Rendering/DistortionRenderer.h"
#include "HeadMountedDisplay/Rendering/GLBuffer.h"
#include "HeadMountedDisplay/Rendering/GLContextHandle.h"
#include "HeadMountedDisplay/Rendering/GLShaderFill.h"
#include "HeadMountedDisplay/Rendering/GLShaderSet.h"
#include "HeadMountedDisplay/Rendering/GLTexture.h"

namespace CVR { namespace CAPI { namespace GL {

class DistortionRenderer : public CAPI::DistortionRenderer
{
public:
    struct EyeState
    {
        GLuint textureName = 0;
        float uvScale[2] = {0, 0};
        float uvOffset[2] = {0, 0};
        int textureSize[2] = {0, 0};
        int viewport[4] = {0, 0, 0, 0};  // x, y, width, height
    };

    enum class VertexLayout
    {
        Mesh,  // the 36-byte distortion vertex
        Quad,  // three floats
    };

    // Makes sure the GL entry table is filled from the current context, then builds the renderer.
    static CAPI::DistortionRenderer* create(DeviceDescription* device, FrameTimingEstimator* timing,
                                            DeviceRenderState* renderState);

    ~DistortionRenderer() override;

    bool initialize(const RenderApiConfig* config) override;
    void setEyeTexture(int eye, const EyeTextureRecord* eyeTexture) override;
    void finishFrame(bool swapBuffers) override;

    const EyeState& eyeState(int eye) const { return eyes[eye]; }
    const RenderParams& renderParameters() const { return params; }
    const GLContextHandle& privateContext() const { return context; }
    ShaderSet* distortionShaderSet() const { return distortionShaders.get(); }
    Texture* overdriveTexture(int index) const { return overdriveTextures[index].get(); }
    Texture* overdriveCopyTexture() const { return overdriveCopy.get(); }
    bool hasMesh(int eye) const { return meshVertices[eye] && meshIndices[eye]; }

private:
    DistortionRenderer(DeviceDescription* device, FrameTimingEstimator* timing, DeviceRenderState* renderState);

    void renderDistortion(Texture* leftEye, Texture* rightEye);
    void initBuffersAndShaders();
    void initShaders();
    void initOverdrive();
    void renderPrimitives(const ShaderFill& fill, Buffer* vertices, Buffer* indices, size_t offset, int count,
                          PrimitiveType primitive, GLuint& vertexArray, VertexLayout layout);
    void drawLatencyMark(const uint8_t colour[3]);
    void drawLatencyPixel(const uint8_t colour[3]);
    void drawLatencyQuad(const uint8_t colour[3], const float scale[2], int drawCount, const float offsets[][2]);
    void destroyObjects();
    Ptr<ShaderSet> makeShaderSet(const char* vertexText, const char* fragmentText);

    EyeState eyes[2];
    Ptr<Texture> overdriveTextures[2];
    Ptr<Texture> overdriveCopy;
    RenderParams params;
    GLContextHandle context;
    Ptr<Texture> eyeTextures[2];
    Ptr<Buffer> meshVertices[2];
    Ptr<Buffer> meshIndices[2];
    GLuint meshVertexArrays[2] = {0, 0};
    Ptr<ShaderSet> distortionShaders;
    GLuint latencyVertexArray = 0;
    Ptr<Buffer> latencyQuad;
    Ptr<ShaderSet> simpleShaders;
    Ptr<ShaderSet> simpleShadersSrgb;
    GLuint overdriveFramebuffer = 0;
};

}}}  // namespace CVR::CAPI::GL
