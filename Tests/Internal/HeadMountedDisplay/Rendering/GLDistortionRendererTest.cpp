// The GL distortion renderer and warning display drawing into an offscreen Mesa pbuffer:
// checkerboard eye textures go through the eyes' distortion meshes and the pixels read back are
// compared with a CPU reference of the distortion at the mesh's vertices.
#include "HeadMountedDisplay/Rendering/DistortionRenderer.h"
#include "HeadMountedDisplay/Rendering/DistortionShaderMaths.h"
#include "HeadMountedDisplay/Rendering/GLDistortionRenderer.h"
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"
#include "HeadMountedDisplay/Rendering/GLHSWDisplay.h"
#include "HeadMountedDisplay/Rendering/RenderStateAccess.h"

#include "OffscreenGLTest.h"
#include "TestRenderState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace CVR;
using namespace CVR::CAPI;

// Made in RenderStateAccessTimingTest.cpp: this file sees the stereo set-up's records, which
// clash with the frame timing's header.
FrameTimingEstimator* makeRendererTestFrameTiming();
// Returns how many distortion times the estimator holds, so that the tests can see whether a frame
// was measured.
int rendererTestDistortionTimeCount(FrameTimingEstimator* timing);
// The test that makes an estimator deletes it, after clearing the renderer that was given the
// pointer.
void deleteRendererTestFrameTiming(FrameTimingEstimator* timing);

namespace {

// Each eye's half is 64 x 64 pixels, the size of an eye texture.
constexpr int backBufferWidth = 128;
constexpr int backBufferHeight = 64;
constexpr int eyeTextureSize = 64;
constexpr int checkerSquare = 8;

struct Colour
{
    int r, g, b;
};

// The eyes' checkerboards: white and black on the left, green and black on the right.
Colour checkerColour(int eye, int texelX, int texelY)
{
    // Adding the square indices gives the parity: texel (9, 3) is in square (1, 0), sum 1, black;
    // texel (9, 9) is in square (1, 1), sum 2, lit.
    const bool lit = ((texelX / checkerSquare) + (texelY / checkerSquare)) % 2 == 0;
    if (!lit)
        return {0, 0, 0};
    // The lit colours differ in red and blue, so eyes drawn with each other's texture fail the
    // comparison.
    return eye == 0 ? Colour{255, 255, 255} : Colour{0, 255, 0};
}

// A negative uniformGrey asks for the checkerboard; 0 is a real grey, black, which the latency
// test uses. The caller owns the returned name, and the texture stays bound.
GLuint makeEyeTexture(int eye, int uniformGrey = -1)
{
    std::vector<unsigned char> texels(eyeTextureSize * eyeTextureSize * 4);
    for (int y = 0; y < eyeTextureSize; ++y)
        for (int x = 0; x < eyeTextureSize; ++x)
        {
            const Colour c = uniformGrey >= 0 ? Colour{uniformGrey, uniformGrey, uniformGrey} : checkerColour(eye, x, y);
            unsigned char* texel = &texels[(y * eyeTextureSize + x) * 4];
            texel[0] = static_cast<unsigned char>(c.r);
            texel[1] = static_cast<unsigned char>(c.g);
            texel[2] = static_cast<unsigned char>(c.b);
            texel[3] = 255;
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, eyeTextureSize, eyeTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    // Nearest sampling returns one texel unblended, so a drawn pixel can be compared with
    // checkerColour directly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Level 0 is the one level uploaded. This limit keeps the texture complete even if a
    // mipmapping filter is set on it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return name;
}

// A test calls start() with its capability bits, draws with finishFrame and reads the pbuffer
// back. The fixture plays the application: it owns the context, the render state and the eye
// textures, while the renderer is given their handles and must leave both the context and the
// textures as it found them.
class GLDistortionRendererTest : public OffscreenGLTest<backBufferWidth, backBufferHeight>
{
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        // A skip in the base SetUp ends that function alone, so this one has to stop by itself
        // before it makes GL calls without a context.
        if (IsSkipped())
            return;
        eyeTextures[0] = makeEyeTexture(0);
        eyeTextures[1] = makeEyeTexture(1);
    }

    void TearDown() override
    {
        // The renderer goes first, while the context, textures and state it was given still exist.
        renderer.clear();
        // After a skipped set-up there is no context to delete the textures in.
        if (offscreen.ready)
        {
            offscreen.makeCurrent();
            glDeleteTextures(2, eyeTextures);
        }
        RuntimeTest::TearDown();
    }

    // On this platform the window is the EGL surface and the device context the EGL display.
    RenderApiConfig config() const
    {
        RenderApiConfig record{};
        record.api = RenderApi_OpenGL;
        record.backBufferWidth = backBufferWidth;
        record.backBufferHeight = backBufferHeight;
        record.multisampleCount = 1;
        record.gl.window = offscreen.surface;
        record.gl.deviceContext = offscreen.display;
        return record;
    }

    // The viewport's origin stays at the zero of the initialiser, so the viewport covers the whole
    // texture.
    static EyeTextureRecord eyeRecord(GLuint name)
    {
        EyeTextureRecord record{};
        record.api = RenderApi_OpenGL;
        record.textureWidth = eyeTextureSize;
        record.textureHeight = eyeTextureSize;
        record.viewportWidth = eyeTextureSize;
        record.viewportHeight = eyeTextureSize;
        record.gl.textureName = name;
        return record;
    }

    // A renderer for these distortion capability bits, initialised and given both eye textures.
    GL::DistortionRenderer& start(uint32_t distortionCaps, FrameTimingEstimator* timing = nullptr)
    {
        // The bits go into the state before the renderer is created from it and initialised.
        state.setDistortionCaps(distortionCaps);
        // A second call replaces the renderer, so a reference returned by an earlier start() must
        // not be used afterwards.
        renderer = Ptr<CAPI::DistortionRenderer>::adopt(
            CAPI::DistortionRenderer::create(RenderApi_OpenGL, state.device(), timing, state.get()));
        EXPECT_TRUE(renderer);
        const RenderApiConfig record = config();
        EXPECT_TRUE(renderer->initialize(&record));
        for (int eye = 0; eye < 2; ++eye)
        {
            const EyeTextureRecord texture = eyeRecord(eyeTextures[eye]);
            renderer->setEyeTexture(eye, &texture);
        }
        return static_cast<GL::DistortionRenderer&>(*renderer);
    }

    // Compares the drawn picture with a CPU reference of the draw: every fourth pixel's centre is
    // found in the eye's mesh triangles, the channel coordinates and vignette interpolated there,
    // mapped into the eye texture as the programs do and the checkerboard sampled. Pixels whose
    // coordinates lie on a checker edge, where sampling may fall either way, are left out.
    // Returns how many pixels were compared.
    int compareWithReference(const GL::DistortionRenderer& glRenderer, uint32_t caps, bool applyVignette)
    {
        const std::vector<unsigned char> pixels = offscreen.readPixels();
        int compared = 0;
        for (int eye = 0; eye < 2; ++eye)
        {
            RenderStateAccess::PackedMesh mesh;
            // The mesh is built again from the same state; caps must be the bits given to start(),
            // or the reference describes another mesh than the one drawn.
            if (!RenderStateAccess::buildPackedMesh(state.device(), state.get(), eye, caps,
                                                    VignetteGamma::RaisedWithSrgb, mesh))
            {
                ADD_FAILURE() << "no mesh for eye " << eye;
                continue;
            }
            const GL::DistortionRenderer::EyeState& eyeState = glRenderer.eyeState(eye);
            const ShaderMaths::Float2 scale{eyeState.uvScale[0], eyeState.uvScale[1]};
            // For an unflipped input the eye state holds 1 - offset, and this takes it back: a
            // stored 0.4 becomes 0.6. The scale keeps its stored sign.
            const ShaderMaths::Float2 offset{eyeState.uvOffset[0], 1.0f - eyeState.uvOffset[1]};
            // Clip space -1..1 spans the whole back buffer, not one eye's half: position (0, 0) is
            // pixel (64, 32). Rows count from the bottom, as in the pixels read back.
            auto pixelOf = [](const DistortionVertex& v, float& x, float& y) {
                x = (v.position[0] + 1.0f) / 2.0f * backBufferWidth;
                y = (v.position[1] + 1.0f) / 2.0f * backBufferHeight;
            };
            // Each eye looks at the same 32 x 16 sample pixels. Those outside its mesh match no
            // triangle and are not counted.
            for (int y = 1; y < backBufferHeight; y += 4)
                for (int x = 1; x < backBufferWidth; x += 4)
                {
                    // The rasteriser samples at pixel centres, so the reference does as well.
                    const float cx = x + 0.5f, cy = y + 0.5f;
                    for (int t = 0; t + 2 < mesh.indexCount; t += 3)
                    {
                        const DistortionVertex* corner[3] = {&mesh.vertices[mesh.indices[t]],
                                                             &mesh.vertices[mesh.indices[t + 1]],
                                                             &mesh.vertices[mesh.indices[t + 2]]};
                        float px[3], py[3];
                        for (int k = 0; k < 3; ++k)
                            pixelOf(*corner[k], px[k], py[k]);
                        // Twice the signed area. Either winding works, because the weights'
                        // numerators change sign with it; triangles without area are skipped
                        // before they are divided by.
                        const float area = (px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]);
                        if (std::fabs(area) < 1e-6f)
                            continue;
                        float w[3];
                        // Barycentric weights of the pixel centre. For corners (0, 0), (4, 0), (0,
                        // 4) and centre (1, 1) the area term is 16 and the weights are 8 / 16 =
                        // 0.5, 4 / 16 = 0.25 and the rest, 0.25.
                        w[0] = ((px[1] - cx) * (py[2] - cy) - (px[2] - cx) * (py[1] - cy)) / area;
                        w[1] = ((px[2] - cx) * (py[0] - cy) - (px[0] - cx) * (py[2] - cy)) / area;
                        w[2] = 1.0f - w[0] - w[1];
                        // The small negative margin keeps a centre on an edge shared by two
                        // triangles from being refused by both through rounding; the first that
                        // takes it is used.
                        if (w[0] < -1e-4f || w[1] < -1e-4f || w[2] < -1e-4f)
                            continue;
                        int expected[3];
                        bool clear = true;
                        for (int channel = 0; channel < 3; ++channel)
                        {
                            ShaderMaths::Float2 tangent{0, 0};
                            float vignette = 0;
                            for (int k = 0; k < 3; ++k)
                            {
                                const float* coordinates[3] = {corner[k]->tangentRed, corner[k]->tangentGreen,
                                                               corner[k]->tangentBlue};
                                // With the chromatic bit each colour channel has its own tangent;
                                // without it all three follow the green one.
                                const float* c = (caps & 1) ? coordinates[channel] : corner[k]->tangentGreen;
                                tangent.x += w[k] * c[0];
                                tangent.y += w[k] * c[1];
                                vignette += w[k] * corner[k]->colour[channel] / 255.0f;
                            }
                            const ShaderMaths::Float2 uv = ShaderMaths::sourceCoordinate(tangent, scale, offset);
                            // Repeats the texture's clamp to the edge. The upper limit of 63.99
                            // keeps the truncated index at 63 or below.
                            const float tx = std::min(std::max(uv.x * eyeTextureSize, 0.0f), eyeTextureSize - 0.01f);
                            const float ty = std::min(std::max(uv.y * eyeTextureSize, 0.0f), eyeTextureSize - 0.01f);
                            // The position within the checker square: tx = 15.9 gives 7.9, above
                            // 7.7, so the pixel is left out because a tiny difference could pick
                            // the next square.
                            const float insideX = std::fmod(tx, static_cast<float>(checkerSquare));
                            const float insideY = std::fmod(ty, static_cast<float>(checkerSquare));
                            if (insideX < 0.3f || insideX > checkerSquare - 0.3f || insideY < 0.3f ||
                                insideY > checkerSquare - 0.3f)
                                clear = false;
                            const Colour colour = checkerColour(eye, static_cast<int>(tx), static_cast<int>(ty));
                            const int value = channel == 0 ? colour.r : channel == 1 ? colour.g : colour.b;
                            // The vignette scales the sampled byte: 255 at a vignette of 0.5 is
                            // 127.5, rounded to 128.
                            expected[channel] = static_cast<int>(std::lround(applyVignette ? value * vignette : value));
                        }
                        // One doubtful channel drops the whole pixel. Leaving the triangle loop
                        // here also keeps a neighbouring triangle from taking it up.
                        if (!clear)
                            break;
                        const unsigned char* drawn = &pixels[(static_cast<size_t>(y) * backBufferWidth + x) * 4];
                        // Three steps of 255 absorb rounding in the interpolation and in the
                        // stored bytes.
                        for (int channel = 0; channel < 3; ++channel)
                            EXPECT_NEAR(drawn[channel], expected[channel], 3)
                                << "eye " << eye << " pixel (" << x << ", " << y << ") channel " << channel;
                        ++compared;
                        // A pixel is compared once, with the first triangle that holds it, even
                        // when its centre lies on a shared edge.
                        break;
                    }
                }
            // The mesh was filled in by buildPackedMesh and has to be handed back for each eye;
            // the failure path above never got one.
            RenderStateAccess::freePackedMesh(mesh);
        }
        // Callers demand a minimum of 20, since a comparison that found no pixels would otherwise
        // pass.
        return compared;
    }

    // Declared before the renderer, so it is destroyed after it: the renderer was created from
    // pointers into this state.
    TestRenderState state;
    GLuint eyeTextures[2] = {0, 0};
    Ptr<CAPI::DistortionRenderer> renderer;
};

}  // namespace

TEST_F(GLDistortionRendererTest, OnlyTheGLRendererCanBeCreatedHere)
{
    for (int api : {0, 2, 3, 4, 5, 6, -1})
        EXPECT_EQ(CAPI::DistortionRenderer::factory(api), nullptr) << api;
    EXPECT_NE(CAPI::DistortionRenderer::factory(RenderApi_OpenGL), nullptr);
    Ptr<CAPI::DistortionRenderer> created = Ptr<CAPI::DistortionRenderer>::adopt(
        CAPI::DistortionRenderer::create(RenderApi_OpenGL, state.device(), nullptr, state.get()));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->getRenderApi(), RenderApi_OpenGL);
    // Before initialisation there is no overdrive, which the index reports as -1.
    EXPECT_EQ(created->getOverdriveIndex(), -1);
    // A count of 1 shows that create returns an owned reference and that adopt adds none.
    EXPECT_EQ(created->referenceCount(), 1);
}

TEST_F(GLDistortionRendererTest, DrawsTheEyeTexturesThroughTheMeshes)
{
    // With the vignette bit but without chromatic correction the vertex colours fall below 255
    // at the rim, and the plain program does not apply them.
    GL::DistortionRenderer& glRenderer = start(0x08);
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context) << "initialize left its own context current";
    // The renderer draws in a context of its own, which is why the checks around it matter: each
    // call has to hand the application's context back.
    EXPECT_NE(glRenderer.privateContext().renderingContext(), offscreen.context);
    EXPECT_TRUE(glRenderer.hasMesh(0));
    EXPECT_TRUE(glRenderer.hasMesh(1));
    glRenderer.finishFrame(false);
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context) << "finishFrame left its own context current";
    EXPECT_GE(compareWithReference(glRenderer, 0x08, false), 20);
}

TEST_F(GLDistortionRendererTest, ProgramsFollowTheCapabilityBits)
{
    GL::DistortionRenderer& glRenderer = start(0x03);
    glRenderer.finishFrame(false);
    GL::ShaderSet* set = glRenderer.distortionShaderSet();
    ASSERT_NE(set, nullptr);
    GLFunctionTable& gl = *GLFunctionTable::current();
    EXPECT_GE(gl.glGetUniformLocation(set->program(), "EyeRotationEnd"), 0);  // timewarp text
    const GLint overdrive = gl.glGetUniformLocation(set->program(), "OverdriveScales_IsSrgb");
    ASSERT_GE(overdrive, 0);  // the chromatic fragment text
    // The array starts at 0, so a query that wrote nothing would fail the check for -1 rather than
    // pass it.
    GLfloat scales[3] = {};
    gl.glGetUniformfv(set->program(), overdrive, scales);
    for (float scale : scales)
        EXPECT_FLOAT_EQ(scale, -1.0f);  // no overdrive bit
    EXPECT_EQ(glRenderer.getOverdriveIndex(), -1);
}

TEST_F(GLDistortionRendererTest, ChromaticProgramAppliesTheVignette)
{
    // 0x09 joins the chromatic bit 0x01 and the vignette bit 0x08; in this program the vertex
    // colours do scale the picture, unlike in the plain one.
    GL::DistortionRenderer& glRenderer = start(0x09);
    glRenderer.finishFrame(true);  // presenting a pbuffer changes nothing of its pixels
    EXPECT_GE(compareWithReference(glRenderer, 0x09, true), 20);
}

TEST_F(GLDistortionRendererTest, TimewarpWithIdentityRotationsDrawsThePlainPicture)
{
    start(0x00).finishFrame(false);
    // Read back before the second start(), whose renderer draws into the same pbuffer.
    const std::vector<unsigned char> plain = offscreen.readPixels();
    start(0x02).finishFrame(false);
    const std::vector<unsigned char> timewarped = offscreen.readPixels();
    int different = 0;
    // Red and green suffice, because blue equals red in both checkerboards. A few pixels may
    // differ where a coordinate on a checker edge rounds to the other side.
    for (size_t i = 0; i < plain.size(); i += 4)
        if (std::abs(plain[i] - timewarped[i]) > 2 || std::abs(plain[i + 1] - timewarped[i + 1]) > 2)
            ++different;
    EXPECT_LE(different, 4) << "of " << plain.size() / 4 << " pixels";
}

TEST_F(GLDistortionRendererTest, TimewarpFramesMeasureTheDistortionUntilTwelveAreHeld)
{
    FrameTimingEstimator* timing = makeRendererTestFrameTiming();
    GL::DistortionRenderer& glRenderer = start(0x02, timing);
    glRenderer.finishFrame(false);
    EXPECT_EQ(rendererTestDistortionTimeCount(timing), 1);
    // With the frame above this makes 15 timewarp frames, three more than the count may reach.
    for (int frame = 0; frame < 14; ++frame)
        glRenderer.finishFrame(false);
    EXPECT_EQ(rendererTestDistortionTimeCount(timing), 12);
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context);
    // Without timewarp waits nothing is measured.
    renderer.clear();
    // The renderer was cleared first because it was created with a pointer to this estimator.
    deleteRendererTestFrameTiming(timing);
    timing = makeRendererTestFrameTiming();
    // 0x10002 keeps the timewarp bit 0x2 and adds the one that turns its waits off.
    start(0x10002, timing).finishFrame(false);
    EXPECT_EQ(rendererTestDistortionTimeCount(timing), 0);
    renderer.clear();
    deleteRendererTestFrameTiming(timing);
}

TEST_F(GLDistortionRendererTest, EyeTexturesAreFlippedUnlessTheInputIsFlipped)
{
    GL::DistortionRenderer& plain = start(0x00);
    const int size[2] = {eyeTextureSize, eyeTextureSize};
    const int viewport[4] = {0, 0, eyeTextureSize, eyeTextureSize};
    float scale[2], offset[2];
    // Gives the unflipped values to compare with, computed from the same state, size and viewport.
    RenderStateAccess::renderScaleOffset(state.get(), 0, size, viewport, scale, offset);
    EXPECT_FLOAT_EQ(plain.eyeState(0).uvScale[0], scale[0]);
    // Turning the picture over replaces v = s t + o by 1 - v = -s t + (1 - o). So the scale
    // changes sign and the offset becomes 1 - o; changing one without the other would shift the
    // picture.
    EXPECT_FLOAT_EQ(plain.eyeState(0).uvScale[1], -scale[1]);
    EXPECT_FLOAT_EQ(plain.eyeState(0).uvOffset[1], 1.0f - offset[1]);
    // This replaces the renderer behind plain, which must not be used from here on.
    GL::DistortionRenderer& flipped = start(0x20);
    EXPECT_FLOAT_EQ(flipped.eyeState(0).uvScale[1], scale[1]);
    EXPECT_FLOAT_EQ(flipped.eyeState(0).uvOffset[1], offset[1]);
    flipped.setEyeTexture(0, nullptr);  // ignored
    EXPECT_EQ(flipped.eyeState(0).textureName, eyeTextures[0]);

    // A null configuration is accepted as a reset: the call succeeds and leaves empty parameters.
    // The texture check that follows shows that the renderer never owned the application's names.
    EXPECT_TRUE(flipped.initialize(nullptr));
    EXPECT_EQ(flipped.renderParameters().backBufferWidth, 0);
    EXPECT_EQ(flipped.renderParameters().window, EGL_NO_SURFACE);
    EXPECT_TRUE(glIsTexture(eyeTextures[0])) << "releasing the eye wrappers deleted the application's texture";
}

TEST_F(GLDistortionRendererTest, OverdriveAlternatesItsTexturesAndRaisesRisingValues)
{
    // Uniform grey eye textures: 0.2 in the first frame, 0.6 in the second.
    const GLuint dark[2] = {makeEyeTexture(0, 51), makeEyeTexture(1, 51)};
    // The greys are bytes: 51 / 255 = 0.2 and 153 / 255 = 0.6.
    const GLuint bright[2] = {makeEyeTexture(0, 153), makeEyeTexture(1, 153)};
    GL::DistortionRenderer& glRenderer = start(0x81);  // chromatic and overdrive, no vignette
    EXPECT_EQ(glRenderer.getOverdriveIndex(), 0);
    for (int eye = 0; eye < 2; ++eye)
    {
        // Takes the place of the checkerboard that start() set for this eye.
        EyeTextureRecord record = eyeRecord(dark[eye]);
        glRenderer.setEyeTexture(eye, &record);
    }
    glRenderer.finishFrame(false);
    EXPECT_EQ(glRenderer.getOverdriveIndex(), 1);  // frame 1 wrote texture 1, read texture 0
    // Byte offset of the red value in the middle of the left eye's half, at column 32, row 32: (32
    // x 128 + 32) x 4 = 16512.
    const int centre = (backBufferHeight / 2 * backBufferWidth + backBufferWidth / 4) * 4;
    std::vector<unsigned char> pixels = offscreen.readPixels();
    EXPECT_NEAR(pixels[centre], 0.22 * 255, 2);  // 0.2 + (0.2 - 0) x 0.1

    for (int eye = 0; eye < 2; ++eye)
    {
        EyeTextureRecord record = eyeRecord(bright[eye]);
        glRenderer.setEyeTexture(eye, &record);
    }
    glRenderer.finishFrame(false);
    // The second frame swaps the two textures back, so the index returns to 0.
    EXPECT_EQ(glRenderer.getOverdriveIndex(), 0);
    pixels = offscreen.readPixels();
    EXPECT_NEAR(pixels[centre], 0.64 * 255, 2);  // 0.6 + (0.6 - 0.2) x 0.1

    // A frame without vertical sync ends overdrive until the next initialisation.
    state.setEnabledDeviceCaps(0x1000);
    glRenderer.finishFrame(false);
    EXPECT_EQ(glRenderer.getOverdriveIndex(), -1);
    state.setEnabledDeviceCaps(0);
    glRenderer.finishFrame(false);
    // Clearing the flag does not bring overdrive back, since nothing has initialised the renderer
    // again.
    EXPECT_EQ(glRenderer.getOverdriveIndex(), -1);
    pixels = offscreen.readPixels();
    // Now the plain 153; with overdrive at work a rising value would come out higher, as the 163
    // above did.
    EXPECT_NEAR(pixels[centre], 153, 2);

    // The names were made in the application's context, so that context is made current before
    // they are deleted.
    offscreen.makeCurrent();
    glDeleteTextures(2, dark);
    glDeleteTextures(2, bright);
}

TEST_F(GLDistortionRendererTest, LatencyMarksAndPixel)
{
    // Both eyes are black, so any red that is read back comes from the marks or the corner pixel.
    const GLuint black[2] = {makeEyeTexture(0, 0), makeEyeTexture(1, 0)};
    GL::DistortionRenderer& glRenderer = start(0x00);
    for (int eye = 0; eye < 2; ++eye)
    {
        EyeTextureRecord record = eyeRecord(black[eye]);
        glRenderer.setEyeTexture(eye, &record);
    }
    // Just the red components are set, as red is the one channel read back.
    const uint8_t white[3] = {255, 0, 0}, grey[3] = {128, 0, 0};
    glRenderer.setLatencyTest2Colour(true, white);
    glRenderer.setLatencyTestColour(true, grey);
    glRenderer.finishFrame(false);
    const std::vector<unsigned char> pixels = offscreen.readPixels();
    // Rows count from the bottom, so y = 63 is the top row.
    auto red = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * backBufferWidth + x) * 4]; };
    EXPECT_GE(red(backBufferWidth - 1, backBufferHeight - 1), 253);  // the top-right pixel alone
    EXPECT_EQ(red(backBufferWidth - 2, backBufferHeight - 1), 0);
    EXPECT_EQ(red(backBufferWidth - 1, backBufferHeight - 2), 0);
    // The marks: grey squares in the middle of each eye's half, 0.3 x 2 clip units wide.
    EXPECT_NEAR(red(backBufferWidth / 4, backBufferHeight / 2), 128, 2);
    EXPECT_NEAR(red(3 * backBufferWidth / 4, backBufferHeight / 2), 128, 2);
    // The mark's 0.6 clip units are 0.6 / 2 x 128 = 38.4 pixels, so it ends about 19 pixels from
    // its middle and 24 lies outside.
    EXPECT_EQ(red(backBufferWidth / 4 + 24, backBufferHeight / 2), 0);
    EXPECT_EQ(red(backBufferWidth / 4, backBufferHeight / 2 + 12), 0);
    offscreen.makeCurrent();
    glDeleteTextures(2, black);
}

namespace {

// Takes over the fixture for its context, state and config(). These tests create a warning display
// instead of calling start(), so the renderer pointer stays null.
class GLHSWDisplayTest : public GLDistortionRendererTest
{
};

// Reads an eye texture back, rows bottom-up.
std::vector<unsigned char> readTexture(GLuint name, int width, int height)
{
    // The size must be the texture's own: GL writes the whole of level 0 whatever the vector
    // holds. The application's context has to be current, and the texture stays bound.
    std::vector<unsigned char> texels(static_cast<size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

}  // namespace

TEST_F(GLHSWDisplayTest, DisplaysExistForTheBaseAndGLOnly)
{
    for (int api : {2, 3, 4, 5, 6})
        EXPECT_EQ(CAPI::HSWDisplay::create(api, state.device(), state.get()), nullptr) << api;
    Ptr<CAPI::HSWDisplay> base = Ptr<CAPI::HSWDisplay>::adopt(CAPI::HSWDisplay::create(0, state.device(), state.get()));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->getRenderApi(), 0);
    EXPECT_TRUE(base->isEnabled());
    base->setEnabled(false);  // never shown: only the flag changes
    EXPECT_FALSE(base->isEnabled());
    EXPECT_FALSE(base->isDismissRequested());
    // The base display accepts a null configuration and, below, a null eye texture; it needs no
    // graphics API for either.
    EXPECT_TRUE(base->initialize(nullptr));
    base->render(0, nullptr);
    EXPECT_TRUE(base->isRenderedByRuntime());

    CAPI::HSWDisplay::QuadVertex plain[4], flipped[4];
    CAPI::HSWDisplay::buildQuad(false, plain);
    CAPI::HSWDisplay::buildQuad(true, flipped);
    // The quad is 2 units high but sits 0.1 below the middle, from -1.1 to 0.9. The drawing test
    // finds the same shape at half height, from -0.55 s to 0.45 s.
    EXPECT_FLOAT_EQ(plain[0].y, -1.1f);
    EXPECT_FLOAT_EQ(plain[3].y, 0.9f);
    for (int i = 0; i < 4; ++i)
    {
        // Flipping replaces v by 1 - v at each corner and leaves u alone, so the image turns over
        // without being mirrored sideways.
        EXPECT_FLOAT_EQ(plain[i].v + flipped[i].v, 1.0f);
        EXPECT_FLOAT_EQ(plain[i].u, flipped[i].u);
        EXPECT_EQ(plain[i].colour[3], 255);
    }
    EXPECT_NEAR(CAPI::HSWDisplay::panelScale(2), 0.644f, 1e-6f);
    EXPECT_NEAR(CAPI::HSWDisplay::panelScale(3), 0.92f, 1e-6f);
}

TEST_F(GLHSWDisplayTest, DrawsTheTranslucentPanelInsideItsRectangle)
{
    // The eye image is pure blue; the panel is grey at 70 % over it.
    std::vector<unsigned char> blue(static_cast<size_t>(backBufferWidth) * backBufferHeight * 4);
    // Red and green stay at the vector's initial 0, which makes a texel the panel has not touched
    // easy to recognise.
    for (size_t i = 0; i < blue.size(); i += 4)
    {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    GLuint target = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, backBufferWidth, backBufferHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 blue.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    state.setDistortionCaps(0);
    Ptr<CAPI::HSWDisplay> display =
        Ptr<CAPI::HSWDisplay>::adopt(CAPI::HSWDisplay::create(RenderApi_OpenGL, state.device(), state.get()));
    ASSERT_TRUE(display);
    const RenderApiConfig record = config();
    EXPECT_TRUE(display->initialize(&record));

    // Nothing happens without an eye texture or while drawing is off, not even a context switch.
    display->drawEye(0, nullptr);
    display->setRenderEnabled(false);
    // Filled in by hand because this texture has the back buffer's size, while eyeRecord assumes a
    // square eye texture.
    EyeTextureRecord eye{};
    eye.api = RenderApi_OpenGL;
    eye.textureWidth = eye.viewportWidth = backBufferWidth;
    eye.textureHeight = eye.viewportHeight = backBufferHeight;
    eye.gl.textureName = target;
    // A valid texture this time, so it is the switched-off drawing alone that stops the call.
    display->drawEye(0, &eye);
    auto* glDisplay = static_cast<GL::HSWDisplay*>(display.get());
    EXPECT_FALSE(glDisplay->hasGraphics());
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context);
    // initialize has already succeeded, yet no private context exists: it is made by the first
    // draw that really takes place.
    EXPECT_FALSE(glDisplay->privateContext().isInitialised());

    display->setRenderEnabled(true);
    display->render(0, &eye);
    EXPECT_TRUE(glDisplay->hasGraphics());
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context) << "drawEye left its own context current";

    const std::vector<unsigned char> texels = readTexture(target, backBufferWidth, backBufferHeight);
    // The bounds start inside out, so the first changed texel sets all four. If none changes,
    // right stays below left and the assertion further down stops the test.
    int left = backBufferWidth, right = -1, bottom = backBufferHeight, top = -1, changed = 0, translucent = 0;
    for (int y = 0; y < backBufferHeight; ++y)
        for (int x = 0; x < backBufferWidth; ++x)
        {
            const unsigned char* texel = &texels[(static_cast<size_t>(y) * backBufferWidth + x) * 4];
            if (texel[0] == 0 && texel[1] == 0 && texel[2] == 255)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
            ++changed;
            // Translucent panel: the blue shows through (the text and the triangle are opaque).
            if (texel[2] > 80 && texel[2] < 160)
                ++translucent;
        }
    // At 70 % opacity the blue keeps 0.3 x 255 = 76.5 and gains 0.7 of the panel's grey, so the
    // band from 80 to 160 fits a dark panel. The remaining quarter leaves room for the opaque text
    // and triangle.
    EXPECT_GT(translucent, changed * 3 / 4);
    // The quad spans x m03 - s .. m03 + s and y -0.55 s .. 0.45 s in clip space.
    const float s = CAPI::HSWDisplay::panelScale(state.deviceType());
    // Entry 3 of the row-major matrix is the x translation of its first row; it moves the panel
    // sideways for this eye.
    const float m03 = glDisplay->orthoProjection(0)[3];
    auto toPixelX = [](float clip) { return (clip + 1.0f) / 2.0f * backBufferWidth; };
    auto toPixelY = [](float clip) { return (clip + 1.0f) / 2.0f * backBufferHeight; };
    ASSERT_GE(right, left) << "the panel was not drawn";
    // The panel can reach past the texture's side, so the expected edge is held at 0, and at the
    // width on the right.
    EXPECT_NEAR(left, std::max(0.0f, toPixelX(m03 - s)), 1.5);
    // right is the index of the last changed column, whose outer edge lies one pixel further on;
    // the same holds for top.
    EXPECT_NEAR(right + 1, std::min(static_cast<float>(backBufferWidth), toPixelX(m03 + s)), 1.5);
    EXPECT_NEAR(bottom, toPixelY(-0.55f * s), 1.5);
    EXPECT_NEAR(top + 1, toPixelY(0.45f * s), 1.5);

    // Without a configuration the graphics objects and the private context go.
    EXPECT_TRUE(display->initialize(nullptr));
    EXPECT_FALSE(glDisplay->hasGraphics());
    EXPECT_FALSE(glDisplay->privateContext().isInitialised());
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context);
    // Drawing again makes them anew.
    display->drawEye(1, &eye);
    // Shows that the null configuration was a release and not an end: the display can still draw,
    // here for the other eye.
    EXPECT_TRUE(glDisplay->hasGraphics());
    display->onDismissed();
    // A dismissal raises a request to unload; the test sees the graphics objects gone after
    // shutdown.
    EXPECT_TRUE(display->isUnloadRequested());
    display->shutdown();
    EXPECT_FALSE(glDisplay->hasGraphics());
    // TearDown deletes the two eye textures but does not know this one.
    glDeleteTextures(1, &target);
}
