/*
 * Draws a warning panel as a textured, alpha-blended quad straight into an eye's texture, working
 * in a private GL context to leave the caller's state alone. The first draw creates that context,
 * shared with the caller's, and loads the picture, shaders, quad and framebuffer for later draws
 * to reuse. Whether the texture member is filled decides both if drawEye loads and if
 * unloadGraphics has work to do. Both switch to the private context and make the caller's current
 * again before returning.
 */
#include "HeadMountedDisplay/Rendering/GLHSWDisplay.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Rendering/GLDistortionShaders.h"
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"
#include "HeadMountedDisplay/Rendering/GLShaderFill.h"
#include "HeadMountedDisplay/Rendering/GLShaderHeaders.h"
#include "HeadMountedDisplay/Rendering/MemoryFile.h"
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"
#include "HeadMountedDisplay/Rendering/TgaPixels.h"

#include <EGL/egl.h>

namespace CVR { namespace CAPI { namespace GL {

namespace {

constexpr uint32_t capFlipInput = 0x20;

}  // namespace

Texture* loadTextureTga(RenderParams* params, const unsigned char* data, int size, int alpha, int samplerMode)
{
    MemoryFile file(data, size);
    int width = 0, height = 0;
    uint8_t* pixels = loadTgaPixels(&file, alpha, &width, &height);
    if (!pixels)
        return nullptr;
    Texture* texture = new Texture(params, width, height);
    texture->setSampleMode(samplerMode);
    // These calls act on whatever texture is bound, and setSampleMode has just bound the new one.
    // Limiting the chain to level 0 matters because the linear mode uses a mipmap filter, with
    // which a texture lacking its smaller levels would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows of four-byte pixels meet this alignment at any width: 3 pixels take 12 bytes, so GL
    // expects no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    Allocator::current()->free(pixels);
    return texture;
}

HSWDisplay::HSWDisplay(DeviceDescription* device, DeviceRenderState* renderState)
    : CAPI::HSWDisplay(RenderApi_OpenGL, device, renderState)
{
}

HSWDisplay::~HSWDisplay()
{
    vertexBuffer.clear();
    fragmentShader.clear();
    vertexShader.clear();
    shaders.clear();
    texture.clear();
}

bool HSWDisplay::initialize(const RenderApiConfig* config)
{
    // A null configuration is a request to release the graphics and counts as success; params keep
    // their former values.
    if (!config)
    {
        unloadGraphics();
        return true;
    }
    // The fallbacks read the calling thread's current EGL state, so a configuration without
    // handles needs the application's context current here.
    params.window = config->gl.window ? static_cast<EGLSurface>(config->gl.window) : eglGetCurrentSurface(EGL_DRAW);
    params.deviceContext =
        config->gl.deviceContext ? static_cast<EGLDisplay>(config->gl.deviceContext) : eglGetCurrentDisplay();
    params.backBufferWidth = config->backBufferWidth;
    params.backBufferHeight = config->backBufferHeight;
    params.multisampleCount = config->multisampleCount;
    return true;
}

void HSWDisplay::loadGraphics()
{
    GLFunctionTable::ensureInitialised();
    GLFunctionTable& gl = *GLFunctionTable::current();
    // Each resource has its own check, so a repeated call makes just the ones that are missing.
    if (!framebuffer)
        gl.glGenFramebuffers(1, &framebuffer);
    if (!texture)
    {
        int size = 0;
        const unsigned char* picture = warningPicture(&size);
        texture = Ptr<Texture>::adopt(loadTextureTga(&params, picture, size, 255, SampleLinear | SampleClamp));
    }
    const char* header = versionHeaderFor(gl.version);
    if (!shaders)
        shaders = Ptr<ShaderSet>::adopt(new ShaderSet());
    if (!vertexShader)
    {
        const String source = String(header) + warningVertexText;
        vertexShader = Ptr<Shader>::adopt(
            new VertexShader(&params, source.toCStr(), static_cast<size_t>(source.size()), nullptr, 0));
        shaders->setShader(vertexShader.get());
    }
    if (!fragmentShader)
    {
        const String source = String(header) + warningFragmentText;
        fragmentShader = Ptr<Shader>::adopt(
            new FragmentShader(&params, source.toCStr(), static_cast<size_t>(source.size()), nullptr, 0));
        // Both stage slots are now filled, so this setShader links the program; the vertex
        // shader's call only attached it.
        shaders->setShader(fragmentShader.get());
    }
    if (!vertexBuffer)
    {
        vertexBuffer = Ptr<Buffer>::adopt(new Buffer(&params));
        vertexBuffer->data(1, nullptr, 4 * sizeof(QuadVertex));
        if (QuadVertex* vertices = static_cast<QuadVertex*>(vertexBuffer->map(0, 4 * sizeof(QuadVertex), 0)))
        {
            // The flip bit is read only while the buffer is being built, so a later change of it
            // shows after unloadGraphics and a new load.
            buildQuad((RenderStateAccess::distortionCaps(renderState) & capFlipInput) != 0, vertices);
            vertexBuffer->unmap();
        }
    }
    if (gl.hasExtension(GLFunctionTable::ARB_vertex_array_object) && !vertexArray)
        gl.glGenVertexArrays(1, &vertexArray);
}

void HSWDisplay::drawEye(int eye, const EyeTextureRecord* eyeTexture)
{
    // The eye number indexes the two rows of ortho, hence the range check. Leaving here needs no
    // restoring, as no context has been switched yet.
    if (!renderEnabled || !eyeTexture || eye < 0 || eye > 1)
        return;
    GLContextHandle caller;
    caller.takeCurrent();
    // A private context destroyed by unloadGraphics is made again, so that the panel never draws
    // in (and changes the state of) the caller's context.
    if (!context.isInitialised())
        context.createShared(caller);
    context.makeCurrent();

    if (!texture)
        loadGraphics();
    computeOrthoProjections(renderState, ortho);
    GLFunctionTable& gl = *GLFunctionTable::current();

    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eyeTexture->gl.textureName, 0);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);

    glViewport(eyeTexture->viewportX, eyeTexture->viewportY, eyeTexture->viewportWidth, eyeTexture->viewportHeight);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    Ptr<ShaderFill> fill = Ptr<ShaderFill>::adopt(new ShaderFill(shaders.get()));
    fill->setTexture(0, texture.get());
    const float s = panelScale(RenderStateAccess::deviceType(renderState));
    // With s = 1 the quad is scaled by 1 across and 0.5 vertically. The eye's projection
    // contributes just its element 3, as a horizontal shift.
    const float scale[2] = {s, s / 2.0f};
    const float offset[2] = {ortho[eye][3], 0.0f};
    shaders->setUniform("Scale", 2, scale);
    shaders->setUniform("PositionOffset", 2, offset);

    const bool vertexArrays = vertexArray && gl.hasExtension(GLFunctionTable::ARB_vertex_array_object);
    if (vertexArrays)
        gl.glBindVertexArray(vertexArray);
    // A vertex array object remembers this set-up, so one pass serves later draws for both eyes.
    // Without one, attributesBound stays false and the pointers are set again at each draw.
    if (!attributesBound)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->name());
        const GLuint program = shaders->program();
        struct Attribute
        {
            const char* name;
            GLint size;
            GLenum type;
            GLboolean normalised;
            size_t offset;
        };
        // The offsets follow from the sizes: three floats fill bytes 0 to 11, four colour bytes 12
        // to 15, and the texture coordinates start at 16. Normalising turns a colour byte of 255
        // into 1.0.
        const Attribute attributes[3] = {{"Position", 3, GL_FLOAT, GL_FALSE, 0},
                                         {"Color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 12},
                                         {"TexCoord", 2, GL_FLOAT, GL_FALSE, 16}};
        for (const Attribute& attribute : attributes)
        {
            const GLint location = gl.glGetAttribLocation(program, attribute.name);
            if (location < 0)
                continue;
            gl.glVertexAttribPointer(static_cast<GLuint>(location), attribute.size, attribute.type,
                                     attribute.normalised, sizeof(QuadVertex),
                                     reinterpret_cast<const void*>(attribute.offset));
            gl.glEnableVertexAttribArray(static_cast<GLuint>(location));
        }
    }
    fill->set(PrimitiveType::TriangleStrip);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (vertexArrays)
    {
        attributesBound = true;
        gl.glBindVertexArray(0);
    }
    caller.makeCurrent();
}

void HSWDisplay::unloadGraphics()
{
    if (!texture)
        return;
    GLContextHandle caller;
    caller.takeCurrent();
    // Framebuffers and vertex arrays are not shared between contexts, so their names must be
    // deleted in the private context that drawEye loaded them in; under the caller's they could
    // match its own objects.
    context.makeCurrent();
    GLFunctionTable& gl = *GLFunctionTable::current();
    if (framebuffer)
        gl.glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
    texture.clear();
    shaders.clear();
    vertexShader.clear();
    fragmentShader.clear();
    vertexBuffer.clear();
    if (vertexArray)
        gl.glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
    // The attribute set-up lived in the deleted vertex array: the next one needs it again.
    attributesBound = false;
    caller.makeCurrent();
    // Comes after the caller's context is back, since EGL puts off destroying a context that is
    // still current.
    context.destroy();
}

}}}  // namespace CVR::CAPI::GL
