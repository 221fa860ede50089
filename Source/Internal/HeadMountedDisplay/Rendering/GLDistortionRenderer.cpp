/*
 * Draws both eyes' distortion meshes to the window with GL, in a context of its own that shares
 * objects with the application's. initialize builds that context, the meshes, the programs and the
 * overdrive targets; setEyeTexture records each eye's texture and mapping. finishFrame then waits
 * for or measures the timewarp moment, distorts, adds latency markers and swaps. initialize,
 * finishFrame and destroyObjects switch contexts and put the caller's back at the end, so the
 * drawing helpers between them rely on the renderer's context being current.
 */
#include "HeadMountedDisplay/Rendering/GLDistortionRenderer.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Rendering/DistortionVertex.h"
#include "HeadMountedDisplay/Rendering/EyeTextureMapping.h"
#include "HeadMountedDisplay/Rendering/GLDistortionShaders.h"
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"
#include "HeadMountedDisplay/Rendering/GLShaderHeaders.h"
#include "HeadMountedDisplay/Rendering/LatencyMarkerPlacement.h"
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

#include <EGL/egl.h>

namespace CVR { namespace CAPI { namespace GL {

namespace {

// Bits of the distortion capabilities, except deviceCapNoVsync, which is tested against the
// device's enabled capabilities. capChromatic and capTimewarp must stay the two lowest bits,
// because initShaders uses them as an array index. capSrgb has to match distortionCapSrgb, which
// the vertex packing reads.
constexpr uint32_t capChromatic = 0x01;
constexpr uint32_t capTimewarp = 0x02;
constexpr uint32_t capSrgb = 0x40;
constexpr uint32_t capOverdrive = 0x80;
constexpr uint32_t capNoTimewarpWait = 0x10000;
constexpr uint32_t deviceCapNoVsync = 0x1000;

GLenum glPrimitive(PrimitiveType primitive)
{
    switch (primitive)
    {
    case PrimitiveType::Triangles: return GL_TRIANGLES;
    case PrimitiveType::Lines: return GL_LINES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_POINTS;
    }
}

}  // namespace

// The function table is made ready first, because the renderer's methods reach GL's newer entry
// points through GLFunctionTable::current().
CAPI::DistortionRenderer* DistortionRenderer::create(DeviceDescription* device, FrameTimingEstimator* timing,
                                                     DeviceRenderState* renderState)
{
    GLFunctionTable::ensureInitialised();
    return new DistortionRenderer(device, timing, renderState);
}

DistortionRenderer::DistortionRenderer(DeviceDescription* device, FrameTimingEstimator* timing,
                                       DeviceRenderState* renderState)
    : CAPI::DistortionRenderer(RenderApi_OpenGL, device, timing, renderState)
{
}

DistortionRenderer::~DistortionRenderer()
{
    // Goes first, while the renderer's context still exists: vertex arrays and framebuffers are
    // not shared between contexts and can only be deleted there.
    destroyObjects();
    simpleShadersSrgb.clear();
    simpleShaders.clear();
    latencyQuad.clear();
    distortionShaders.clear();
    for (int eye = 0; eye < 2; ++eye)
    {
        meshVertices[eye].clear();
        meshIndices[eye].clear();
        eyeTextures[eye].clear();
    }
    overdriveCopy.clear();
    overdriveTextures[0].clear();
    overdriveTextures[1].clear();
}

bool DistortionRenderer::initialize(const RenderApiConfig* config)
{
    // A null configuration only drops the eye textures and resets the parameters; meshes, programs
    // and the context stay as they are.
    if (!config)
    {
        eyeTextures[0].clear();
        eyeTextures[1].clear();
        params = RenderParams();
        return true;
    }
    params.multisampleCount = config->multisampleCount;
    params.backBufferWidth = config->backBufferWidth;
    params.backBufferHeight = config->backBufferHeight;
    // Without a given window or display, the ones current on the calling thread are used, so the
    // application's context has to be current then.
    params.window = config->gl.window ? static_cast<EGLSurface>(config->gl.window) : eglGetCurrentSurface(EGL_DRAW);
    params.deviceContext =
        config->gl.deviceContext ? static_cast<EGLDisplay>(config->gl.deviceContext) : eglGetCurrentDisplay();
    // Zero means not recorded yet: the next draw of each mesh sets up a vertex array for the
    // buffers made below.
    meshVertexArrays[0] = meshVertexArrays[1] = 0;
    latencyVertexArray = 0;

    GLContextHandle caller;
    caller.takeCurrent();
    // The shared context is made on the first initialisation only; later ones reuse it.
    if (context.setUpCount() == 0)
        context.createShared(caller);
    context.makeCurrent();

    // Empty wrappers of size 0; setEyeTexture later puts the application's texture name and size
    // into them.
    eyeTextures[0] = Ptr<Texture>::adopt(new Texture(&params, 0, 0));
    eyeTextures[1] = Ptr<Texture>::adopt(new Texture(&params, 0, 0));
    initBuffersAndShaders();
    initOverdrive();

    caller.makeCurrent();
    return true;
}

// Uploads each eye's mesh as static buffers. An eye whose mesh can't be built is passed over
// without failing the initialisation. The packed copy can be freed right after the upload, since
// glBufferData takes its own copy of the bytes.
void DistortionRenderer::initBuffersAndShaders()
{
    const uint32_t caps = RenderStateAccess::distortionCaps(renderState);
    for (int eye = 0; eye < 2; ++eye)
    {
        RenderStateAccess::PackedMesh mesh;
        if (!RenderStateAccess::buildPackedMesh(device, renderState, eye, caps, VignetteGamma::RaisedWithSrgb, mesh))
            continue;
        meshVertices[eye] = Ptr<Buffer>::adopt(new Buffer(&params));
        meshVertices[eye]->data(1 | 0x100, mesh.vertices, sizeof(DistortionVertex) * static_cast<size_t>(mesh.vertexCount));
        meshIndices[eye] = Ptr<Buffer>::adopt(new Buffer(&params));
        meshIndices[eye]->data(2 | 0x100, mesh.indices, sizeof(uint16_t) * static_cast<size_t>(mesh.indexCount));
        RenderStateAccess::freePackedMesh(mesh);
    }
    initShaders();
}

Ptr<ShaderSet> DistortionRenderer::makeShaderSet(const char* vertexText, const char* fragmentText)
{
    // GLSL wants the version directive ahead of other code, so the header chosen for this GL
    // version leads both sources.
    const char* header = versionHeaderFor(GLFunctionTable::current()->version);
    const String vertexSource = String(header) + vertexText;
    const String fragmentSource = String(header) + fragmentText;
    Ptr<Shader> vertex = Ptr<Shader>::adopt(
        new VertexShader(&params, vertexSource.toCStr(), static_cast<size_t>(vertexSource.size()), nullptr, 0));
    Ptr<Shader> fragment = Ptr<Shader>::adopt(
        new FragmentShader(&params, fragmentSource.toCStr(), static_cast<size_t>(fragmentSource.size()), nullptr, 0));
    Ptr<ShaderSet> set = Ptr<ShaderSet>::adopt(new ShaderSet());
    set->setShader(vertex.get());
    set->setShader(fragment.get());
    return set;
}

void DistortionRenderer::initShaders()
{
    const uint32_t caps = RenderStateAccess::distortionCaps(renderState);
    // The two lowest bits pick among four vertex programs and the chromatic bit alone between two
    // fragment programs: timewarp without chromatic correction, bits 10, gives vertex text 2 and
    // fragment text 0.
    distortionShaders = makeShaderSet(distortionVertexTexts[caps & 3], distortionFragmentTexts[caps & 1]);
    simpleShaders = makeShaderSet(solidVertexText, solidColourFragmentText);
    simpleShadersSrgb = makeShaderSet(solidVertexText, solidGammaColourFragmentText);
}

void DistortionRenderer::initOverdrive()
{
    const uint32_t caps = RenderStateAccess::distortionCaps(renderState);
    if (!(caps & capOverdrive))
    {
        // An index of -1 is how renderDistortion learns that overdrive is off.
        overdriveIndex = -1;
        return;
    }
    GLFunctionTable& gl = *GLFunctionTable::current();
    overdriveIndex = 0;
    // A repeated initialisation makes a new framebuffer: the former one goes first.
    if (overdriveFramebuffer)
        gl.glDeleteFramebuffers(1, &overdriveFramebuffer);
    gl.glGenFramebuffers(1, &overdriveFramebuffer);
    const GLint internalFormat = (caps & capSrgb) ? GL_SRGB8_ALPHA8 : GL_RGBA;
    // Two textures take turns as this frame's and the last frame's colour; the third receives the
    // picture that is copied to the window.
    Ptr<Texture>* targets[3] = {&overdriveTextures[0], &overdriveTextures[1], &overdriveCopy};
    for (Ptr<Texture>* target : targets)
    {
        *target = Ptr<Texture>::adopt(new Texture(&params, params.backBufferWidth, params.backBufferHeight));
        Texture& texture = **target;
        glBindTexture(GL_TEXTURE_2D, texture.name());
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, params.backBufferWidth, params.backBufferHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        texture.setSampleMode(SampleLinear | SampleClampBorder);
        // There is only level 0, so the level range is cut to it; otherwise sampling could depend
        // on levels that don't exist.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, overdriveFramebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name(), 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        gl.glDrawBuffers(1, &drawBuffer);
        // New texture storage has undefined contents. Clearing each target gives the first
        // overdriven frame black as its previous colour.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Records the eye's texture and viewport and derives its mapping from them. The flip works on the
// scale and offset that renderScaleOffset has just written, so it must come after that call.
// Before initialize there is no wrapper yet, and only the state is kept.
void DistortionRenderer::setEyeTexture(int eye, const EyeTextureRecord* eyeTexture)
{
    if (!eyeTexture || eye < 0 || eye > 1)
        return;
    EyeState& state = eyes[eye];
    state.textureName = eyeTexture->gl.textureName;
    state.textureSize[0] = eyeTexture->textureWidth;
    state.textureSize[1] = eyeTexture->textureHeight;
    state.viewport[0] = eyeTexture->viewportX;
    state.viewport[1] = eyeTexture->viewportY;
    state.viewport[2] = eyeTexture->viewportWidth;
    state.viewport[3] = eyeTexture->viewportHeight;

    RenderStateAccess::renderScaleOffset(renderState, eye, state.textureSize, state.viewport, state.uvScale,
                                         state.uvOffset);
    if (glFlipsEyeTexture(RenderStateAccess::distortionCaps(renderState)))
        flipTextureMappingY(state.uvScale, state.uvOffset);
    if (eyeTextures[eye])
        eyeTextures[eye]->wrapName(state.textureName, state.textureSize[0], state.textureSize[1]);
}

// Runs one frame: distortion, markers, then an optional swap. When timewarp waiting applies, a
// frame either waits for the timewarp point or measures how long distortion takes, not both. The
// measured time goes to frameTiming, which decides through needsDistortionTime whether more
// measurements are wanted.
void DistortionRenderer::finishFrame(bool swapBuffers)
{
    GLContextHandle caller;
    caller.takeCurrent();
    const uint32_t caps = RenderStateAccess::distortionCaps(renderState);

    // Leaves the renderer's context current, which drawLatencyMark and the swap below depend on.
    // The callback and the latency pixel run inside it, so their time counts in a measurement.
    auto distort = [this]() {
        context.makeCurrent();
        renderDistortion(eyeTextures[0].get(), eyeTextures[1].get());
        if (postDistortionCallback)
            postDistortionCallback(nullptr);
        if (latencyTest2Active)
            drawLatencyPixel(latencyTest2Colour);
    };

    if ((caps & capTimewarp) && !(caps & capNoTimewarpWait))
    {
        if (!RenderStateAccess::needsDistortionTime(frameTiming))
        {
            const double timewarpPoint = RenderStateAccess::timewarpPointSeconds(frameTiming);
            if (RenderStateAccess::timeSeconds() < timewarpPoint)
            {
                // Still in the caller's context: the application's eye rendering is finished
                // before the wait, so it doesn't delay the distortion afterwards. If the point has
                // already passed, both steps are skipped.
                glFinish();
                RenderStateAccess::waitUntilTime(timewarpPoint);
            }
            distort();
        }
        else
        {
            // GL queues work, so the clock is read only after a finish on each side. The first
            // keeps the application's rendering out of the measured time, the second brings the
            // distortion's own GPU work in.
            glFinish();
            const double start = RenderStateAccess::timeSeconds();
            distort();
            glFinish();
            const double end = RenderStateAccess::timeSeconds();
            RenderStateAccess::addDistortionTime(frameTiming, end - start);
        }
    }
    else
        distort();

    if (latencyTestActive)
        drawLatencyMark(latencyTestColour);

    if (swapBuffers)
    {
        // The swap interval is the other platform's window-system call (its table entries are
        // null here), so the interval stays as the application set it.
        eglSwapBuffers(params.deviceContext, params.window);
        // Holds the thread until GL has worked off its queued commands.
        if (RenderStateAccess::desktopFlag(renderState) && !(caps & capNoTimewarpWait))
            glFinish();
    }
    caller.makeCurrent();
}

// Draws both meshes into the window or, with overdrive, into two textures at once, the second of
// which is then copied to the window. Both ways end with framebuffer 0 bound, where the latency
// markers are drawn next.
void DistortionRenderer::renderDistortion(Texture* leftEye, Texture* rightEye)
{
    GLFunctionTable& gl = *GLFunctionTable::current();
    const uint32_t caps = RenderStateAccess::distortionCaps(renderState);
    // Overdrive needs its textures from initOverdrive, vertical sync left on and the chromatic
    // program.
    const bool overdrive = overdriveIndex >= 0 &&
                           !(RenderStateAccess::enabledDeviceCaps(renderState) & deviceCapNoVsync) &&
                           (caps & capChromatic);
    // The texture to write is the one not read this frame: index 0 gives 1, and 1 gives 0.
    const int next = overdrive ? (overdriveIndex + 1) % 2 : -1;

    if (overdrive)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, overdriveFramebuffer);
        const GLenum drawBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        gl.glDrawBuffers(2, drawBuffers);
        // Attachment 0 keeps this frame's colour for the next frame to compare with; attachment 1
        // is the picture that gets shown.
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, overdriveTextures[next]->name(),
                                  0);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, overdriveCopy->name(), 0);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    else
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // The state the drawing depends on is set again every frame, because the callback in
    // finishFrame runs in this same context and may change it.
    glViewport(0, 0, params.backBufferWidth, params.backBufferHeight);
    if (caps & capSrgb)
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // With indexed calls only draw buffer 0 is changed; otherwise blending and the mask are set
    // for all buffers. Alpha writing is off either way, so the clear below doesn't touch buffer
    // 0's alpha.
    if (gl.hasExtension(GLFunctionTable::EXT_draw_buffers2) && gl.glDisablei && gl.glColorMaski)
    {
        gl.glDisablei(GL_BLEND, 0);
        gl.glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    else
    {
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }
    glDisable(GL_DITHER);
    // Must come before the clear, since GL ignores glClear while rasteriser discard is on.
    glDisable(GL_RASTERIZER_DISCARD);
    // The sample mask arrived with GL 3.2, version 302 here; on older versions the enum would
    // raise an error.
    if (gl.version >= 302)
        glDisable(GL_SAMPLE_MASK);
    const float* clear = RenderStateAccess::clearColour(renderState);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);

    Texture* eyeTexture[2] = {leftEye, rightEye};
    for (int eye = 0; eye < 2; ++eye)
    {
        if (!hasMesh(eye) || !distortionShaders)
            continue;
        Ptr<ShaderFill> fill = Ptr<ShaderFill>::adopt(new ShaderFill(distortionShaders.get()));
        fill->setTexture(0, eyeTexture[eye]);
        if (overdrive)
        {
            // Last frame's colour, never the texture attached for writing, as reading and writing
            // one texture in the same draw is undefined.
            fill->setTexture(1, overdriveTextures[overdriveIndex].get());
            // The third value carries the sRGB choice as a sign. In the other branch all three are
            // negative, in line with chromaticPixel, which overdrives only for a first scale above
            // 0.
            const float scales[3] = {overdriveRisingScale, overdriveFallingScale, (caps & capSrgb) ? 1.0f : -1.0f};
            distortionShaders->setUniform("OverdriveScales_IsSrgb", 3, scales);
        }
        else
        {
            const float off[3] = {-1.0f, -1.0f, -1.0f};
            distortionShaders->setUniform("OverdriveScales_IsSrgb", 3, off);
        }
        const EyeState& state = eyes[eye];
        distortionShaders->setUniform("EyeToSourceUVScale", 2, state.uvScale);
        float offset[2];
        // Turns back the offset alone: with a flip in setEyeTexture, a y offset of 0.25 was stored
        // as 0.75 and reaches the program as 0.25 again, while the scale stays negated.
        glProgramOffset(state.uvOffset, offset);
        distortionShaders->setUniform("EyeToSourceUVOffset", 2, offset);
        if (caps & capTimewarp)
        {
            // Worked out here, just before the draw, so that the matrices come after the wait in
            // finishFrame.
            float start[16], end[16];
            RenderStateAccess::eyeTimewarpMatrices(device, renderState, eye, eyeRenderPoses[eye], start, end);
            distortionShaders->setUniform4x4f("EyeRotationStart", start);
            distortionShaders->setUniform4x4f("EyeRotationEnd", end);
        }
        // Indices are 16 bits wide, so the count is half the buffer's size in bytes.
        renderPrimitives(*fill, meshVertices[eye].get(), meshIndices[eye].get(), 0,
                         static_cast<int>(meshIndices[eye]->size() / 2), PrimitiveType::Triangles,
                         meshVertexArrays[eye], VertexLayout::Mesh);
    }

    // Without overdrive for this frame it stays off until the next initialisation.
    overdriveIndex = next;

    if (overdrive)
    {
        // The draw buffer is set back while the overdrive framebuffer is still bound, since it is
        // state of that framebuffer. overdriveCopy then moves to attachment 0, where the blit
        // reads, and is copied pixel for pixel to the window.
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        gl.glDrawBuffers(1, &drawBuffer);
        gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, overdriveFramebuffer);
        gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, overdriveCopy->name(), 0);
        gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        const int width = overdriveCopy->width(), height = overdriveCopy->height();
        gl.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Takes one recorded error, if there is one, out of GL's state; the result is not used.
        glGetError();
    }
}

// Draws with a vertex array that is recorded on first use and handed back through vertexArray.
// Later calls with that array only bind and draw, so other buffers, another offset or changed
// attribute locations need vertexArray set to 0 first. Without the extension the attributes are
// set up on every call.
void DistortionRenderer::renderPrimitives(const ShaderFill& fill, Buffer* vertices, Buffer* indices, size_t offset,
                                          int count, PrimitiveType primitive, GLuint& vertexArray, VertexLayout layout)
{
    // Other primitives are refused before any state changes; glPrimitive would turn them into
    // points.
    if (primitive != PrimitiveType::Triangles && primitive != PrimitiveType::Lines &&
        primitive != PrimitiveType::TriangleStrip)
        return;
    const GLenum mode = glPrimitive(primitive);
    GLFunctionTable& gl = *GLFunctionTable::current();
    // Runs on both paths, as a vertex array remembers buffers and attributes but not the program
    // or textures.
    fill.set(primitive);
    const bool vertexArrays = gl.hasExtension(GLFunctionTable::ARB_vertex_array_object);

    auto draw = [&]() {
        if (layout == VertexLayout::Mesh)
            glDrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
        else
            glDrawArrays(mode, 0, count);
    };

    if (vertexArrays && vertexArray)
    {
        gl.glBindVertexArray(vertexArray);
        draw();
        // Unbinding keeps later index buffer bindings from being recorded in this array.
        gl.glBindVertexArray(0);
        return;
    }
    if (vertexArrays)
    {
        gl.glGenVertexArrays(1, &vertexArray);
        gl.glBindVertexArray(vertexArray);
    }
    const GLuint program = fill.getShaders()->program();
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertices->name());
    // With a buffer bound, GL reads the attribute pointer as a byte offset into it, so the offset
    // is passed as a pointer.
    const char* const base = reinterpret_cast<const char*>(offset);
    auto attribute = [&](const char* name, GLint size, GLenum type, GLboolean normalised, GLsizei stride,
                         size_t attributeOffset) {
        const GLint location = gl.glGetAttribLocation(program, name);
        // A program that doesn't use an attribute reports -1 for it; that attribute is left out.
        if (location < 0)
            return;
        gl.glVertexAttribPointer(static_cast<GLuint>(location), size, type, normalised, stride, base + attributeOffset);
        gl.glEnableVertexAttribArray(static_cast<GLuint>(location));
    };
    if (layout == VertexLayout::Mesh)
    {
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name());
        // The offsets follow DistortionVertex: four pairs of floats at 0, 8, 16 and 24, then the
        // colour bytes at 32, in a stride of 36. Colour is normalised, so byte 255 reaches the
        // program as 1.0.
        attribute("Position", 2, GL_FLOAT, GL_FALSE, sizeof(DistortionVertex), 0);
        attribute("Color", 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DistortionVertex), 32);
        attribute("TexCoord0", 2, GL_FLOAT, GL_FALSE, sizeof(DistortionVertex), 8);
        attribute("TexCoord1", 2, GL_FLOAT, GL_FALSE, sizeof(DistortionVertex), 16);
        attribute("TexCoord2", 2, GL_FLOAT, GL_FALSE, sizeof(DistortionVertex), 24);
    }
    else
        attribute("Position", 3, GL_FLOAT, GL_FALSE, 12, 0);
    draw();
    if (vertexArrays)
        gl.glBindVertexArray(0);
}

// Draws one grey quad per entry of offsets, which must hold at least drawCount entries. It goes to
// whatever framebuffer is bound, with the renderer's context current.
void DistortionRenderer::drawLatencyQuad(const uint8_t colour[3], const float scale[2], int drawCount,
                                         const float offsets[][2])
{
    const uint32_t caps = RenderStateAccess::distortionCaps(renderState);
    if (!latencyQuad)
    {
        latencyQuad = Ptr<Buffer>::adopt(new Buffer(&params));
        // Four corners of three floats take 4 x 3 x 4 = 48 bytes. The buffer is made on first use
        // and filled through map, in triangle strip order.
        latencyQuad->data(1, nullptr, 48);
        if (float* corners = static_cast<float*>(latencyQuad->map(0, 48, 0)))
        {
            const float quad[12] = {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
            for (int i = 0; i < 12; ++i)
                corners[i] = quad[i];
            latencyQuad->unmap();
        }
    }
    ShaderSet* shaders = (caps & capSrgb) ? simpleShadersSrgb.get() : simpleShaders.get();
    if (!shaders)
        return;
    glViewport(0, 0, params.backBufferWidth, params.backBufferHeight);
    shaders->setUniform("Scale", 2, scale);
    // Only the first colour byte counts; it becomes the grey of all three channels.
    const float grey = latencyMarkerGrey(colour[0], false);
    const float rgba[4] = {grey, grey, grey, 1.0f};
    shaders->setUniform("Color", 4, rgba);
    Ptr<ShaderFill> fill = Ptr<ShaderFill>::adopt(new ShaderFill(shaders));
    for (int i = 0; i < drawCount; ++i)
    {
        shaders->setUniform("PositionOffset", 2, offsets[i]);
        renderPrimitives(*fill, latencyQuad.get(), nullptr, 0, 4, PrimitiveType::TriangleStrip, latencyVertexArray,
                         VertexLayout::Quad);
    }
}

void DistortionRenderer::drawLatencyMark(const uint8_t colour[3])
{
    const LatencyQuadPlacement left = latencyMarkPlacement(0), right = latencyMarkPlacement(1);
    // Both marks are drawn with the left one's scale; only their offsets differ.
    const float scale[2] = {left.scaleX, left.scaleY};
    const float offsets[2][2] = {{left.offsetX, left.offsetY}, {right.offsetX, right.offsetY}};
    drawLatencyQuad(colour, scale, 2, offsets);
}

void DistortionRenderer::drawLatencyPixel(const uint8_t colour[3])
{
    const LatencyQuadPlacement pixel = latencyPixelPlacement(params.backBufferWidth, params.backBufferHeight);
    const float scale[2] = {pixel.scaleX, pixel.scaleY};
    const float offsets[1][2] = {{pixel.offsetX, pixel.offsetY}};
    drawLatencyQuad(colour, scale, 1, offsets);
}

// Releases what depends on the renderer's context and then the context itself. Names are set to 0
// even when no context is live, so a repeated call deletes nothing twice.
void DistortionRenderer::destroyObjects()
{
    GLContextHandle caller;
    caller.takeCurrent();
    context.makeCurrent();
    GLFunctionTable* gl = GLFunctionTable::current();
    // Without a context of its own, the current one may be the application's, where the same
    // numbers could name other objects; deletion is then skipped.
    const bool live = context.renderingContext() != EGL_NO_CONTEXT && gl;
    for (int eye = 0; eye < 2; ++eye)
    {
        if (live && meshVertexArrays[eye])
            gl->glDeleteVertexArrays(1, &meshVertexArrays[eye]);
        meshVertexArrays[eye] = 0;
        meshVertices[eye].clear();
        meshIndices[eye].clear();
    }
    if (distortionShaders)
    {
        distortionShaders->unsetShader(ShaderStageVertex);
        distortionShaders->unsetShader(ShaderStageFragment);
        distortionShaders.clear();
    }
    latencyQuad.clear();
    if (live && latencyVertexArray)
        gl->glDeleteVertexArrays(1, &latencyVertexArray);
    latencyVertexArray = 0;
    if (live && overdriveFramebuffer)
        gl->glDeleteFramebuffers(1, &overdriveFramebuffer);
    overdriveFramebuffer = 0;
    // The caller's context returns first, so the renderer's is normally no longer current when it
    // is destroyed.
    caller.makeCurrent();
    context.destroy();
}

}}}  // namespace CVR::CAPI::GL
