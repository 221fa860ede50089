#pragma once
// The GL warning display: draws the warning panel into an eye's texture through a framebuffer
// of its own, in a GL context of its own that shares the application's objects.

#include "HeadMountedDisplay/Rendering/GLBuffer.h"
#include "HeadMountedDisplay/Rendering/GLContextHandle.h"
#include "HeadMountedDisplay/Rendering/GLShader.h"
#include "HeadMountedDisplay/Rendering/GLShaderSet.h"
#include "HeadMountedDisplay/Rendering/GLTexture.h"
#include "HeadMountedDisplay/Rendering/HSWDisplay.h"

namespace CVR { namespace CAPI { namespace GL {

// A texture of a TGA picture in memory (decoded with the given alpha for 24-bit pixels), with
// the sampler mode, one level; null when the picture does not decode.
Texture* loadTextureTga(RenderParams* params, const unsigned char* data, int size, int alpha, int samplerMode);

class HSWDisplay : public CAPI::HSWDisplay
{
public:
    HSWDisplay(DeviceDescription* device, DeviceRenderState* renderState);
    ~HSWDisplay() override;

    bool initialize(const RenderApiConfig* config) override;
    void shutdown() override { unloadGraphics(); }
    void onDismissed() override { unloadRequested = true; }
    void drawEye(int eye, const EyeTextureRecord* eyeTexture) override;
    void unloadGraphics() override;
    void loadGraphics() override;

    bool hasGraphics() const { return static_cast<bool>(texture); }
    const GLContextHandle& privateContext() const { return context; }
    const float* orthoProjection(int eye) const { return ortho[eye]; }

private:
    RenderParams params;
    GLContextHandle context;
    GLuint framebuffer = 0;
    Ptr<Texture> texture;
    Ptr<ShaderSet> shaders;
    Ptr<Shader> vertexShader;
    Ptr<Shader> fragmentShader;
    Ptr<Buffer> vertexBuffer;
    GLuint vertexArray = 0;
    bool attributesBound = false;
    float ortho[2][16] = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

}}}  // namespace CVR::CAPI::GL
