// The Direct3D renderers' arithmetic that runs without a device: clear colour, latency marks,
// sampler modes, buffer sizes and map kinds, view formats, vertex and pin bytes.
#include "HeadMountedDisplay/Device/DistortionMesh.h"
#include "HeadMountedDisplay/Rendering/D3D11EyeGridPins.h"
#include "HeadMountedDisplay/Rendering/D3D11GridPins.h"
#include "HeadMountedDisplay/Rendering/D3D11SamplerModes.h"
#include "HeadMountedDisplay/Rendering/D3D9FrameMaths.h"
#include "HeadMountedDisplay/Rendering/D3DBufferSizing.h"
#include "HeadMountedDisplay/Rendering/D3DViewFormats.h"
#include "HeadMountedDisplay/Rendering/DistortionVertex.h"
#include "HeadMountedDisplay/Rendering/EyeTextureMapping.h"
#include "HeadMountedDisplay/Rendering/LatencyMarkerPlacement.h"

#include "../Kernel/RuntimeTestSupport.h"
#include "TestRenderState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using namespace CVR::CAPI;

TEST(Direct3DFrameMathsTest, ClearColourPacksTruncatedArgb)
{
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // The bytes are alpha, red, green, blue. Green 0.5 is cut down to 127 (0x7F); rounding would
    // give 0x80.
    EXPECT_EQ(D3D9::clearColourArgb(colour), 0xFFFF7F00u);
    const float overbright[4] = {2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f};
    // Values are held to 0..1 first and NaN counts as 0. Alpha 0.25 gives 63 (0x3F) after
    // truncation.
    EXPECT_EQ(D3D9::clearColourArgb(overbright), 0x3FFF0000u);
}

TEST(Direct3DFrameMathsTest, LatencyMarkersOnA1920By1080Display)
{
    // The marker covers the middle half of each axis: 1920 / 4 = 480 to 1440, and 1080 / 4 = 270
    // to 810.
    const D3D9::ClearRectangle marker = D3D9::latencyMarkerRectangle(1920, 1080);
    EXPECT_EQ(marker.left, 480);
    EXPECT_EQ(marker.top, 270);
    EXPECT_EQ(marker.right, 1440);
    EXPECT_EQ(marker.bottom, 810);
    // A square of five pixels in the top right corner, so its left edge is 1920 - 5 = 1915.
    const D3D9::ClearRectangle corner = D3D9::secondLatencyMarkerRectangle(1920);
    EXPECT_EQ(corner.left, 1915);
    EXPECT_EQ(corner.top, 0);
    EXPECT_EQ(corner.right, 1920);
    EXPECT_EQ(corner.bottom, 5);

    // Clip space is 2 units wide, so one of 1920 pixels is 2 / 1920 wide. The scale is half of
    // that because the quad itself already spans 2 units.
    const LatencyQuadPlacement pixel = latencyPixelPlacement(1920, 1080);
    EXPECT_FLOAT_EQ(pixel.scaleX, 1.0f / 1920);
    EXPECT_FLOAT_EQ(pixel.scaleY, 1.0f / 1080);
    EXPECT_FLOAT_EQ(pixel.offsetX, 1.0f - 1.0f / 1920);
    EXPECT_FLOAT_EQ(pixel.offsetY, 1.0f - 1.0f / 1080);
    // The quad spans -1..1 scaled and moved: it covers exactly the last pixel column and row.
    EXPECT_NEAR(pixel.offsetX - pixel.scaleX, 1.0f - 2.0f / 1920, 1e-6f);
    // The two marks sit to the left and right of the centre, at equal distances.
    EXPECT_FLOAT_EQ(latencyMarkPlacement(0).offsetX, -0.5f);
    EXPECT_FLOAT_EQ(latencyMarkPlacement(1).offsetX, 0.5f);
    EXPECT_FLOAT_EQ(latencyMarkPlacement(1).scaleY, 0.3f);
}

TEST(Direct3DFrameMathsTest, MarkerBytesTurnLinearWithSrgb)
{
    struct Case
    {
        int in, out;
    };
    // The expected bytes fit the sRGB curve with the fraction cut off: 10 / 12.92 = 0.77 becomes
    // 0, and 64 gives about 13.07. A plain power of 2.2 would turn 64 into 12, so the two formulas
    // are not interchangeable.
    const Case cases[] = {{128, 55}, {0, 0}, {10, 0}, {255, 255}, {64, 13}};
    for (const Case& c : cases)
        EXPECT_EQ(D3D9::srgbByteToLinear(static_cast<std::uint8_t>(c.in)), c.out) << c.in;
    const std::uint8_t rgb[3] = {128, 255, 0};
    // Red 128 becomes 55 (0x37), while 255 and 0 map to themselves. Alpha is full in both forms.
    EXPECT_EQ(D3D9::latencyMarkerArgb(rgb, true), 0xFF37FF00u);
    EXPECT_EQ(D3D9::latencyMarkerArgb(rgb, false), 0xFF80FF00u);
    EXPECT_NEAR(latencyMarkerGrey(128, false), 128 / 255.99f, 1e-7f);
    // The grey level uses the plain 2.2 power, unlike the byte conversion above.
    EXPECT_NEAR(latencyMarkerGrey(128, true), std::pow(128 / 255.99f, 2.2f), 1e-7f);
}

TEST(Direct3DFrameMathsTest, SamplerModes)
{
    struct Case
    {
        int mode;
        D3D11::SamplerFilter filter;
        D3D11::SamplerAddress address;
        unsigned anisotropy;
    };
    using F = D3D11::SamplerFilter;
    using A = D3D11::SamplerAddress;
    // The cases fit a mode made of two fields. The low two bits choose the filter: 0 linear, 1 and
    // 3 point, 2 anisotropic. The next two choose the address: 0 wrap, 1 and 3 clamp, 2 border. So
    // 6 is 4 + 2, clamped and anisotropic, and 12 is clamped and linear.
    const Case cases[] = {
        {0, F::Linear, A::Wrap, 0},       {8, F::Linear, A::Border, 0}, {6, F::Anisotropic, A::Clamp, 4},
        {1, F::Point, A::Wrap, 0},        {3, F::Point, A::Wrap, 0},    {12, F::Linear, A::Clamp, 0},
        {9, F::Point, A::Border, 0},
    };
    for (const Case& c : cases)
    {
        const D3D11::SamplerDescription d = D3D11::samplerDescriptionForMode(c.mode);
        EXPECT_EQ(d.filter, c.filter) << c.mode;
        EXPECT_EQ(d.address, c.address) << c.mode;
        // Only the anisotropic filter carries a level, 4; the others leave it at 0.
        EXPECT_EQ(d.maxAnisotropy, c.anisotropy) << c.mode;
        EXPECT_FLOAT_EQ(d.maxLod, 15.0f);
        EXPECT_FLOAT_EQ(d.borderColour[3], 0.0f);
    }
}

TEST(Direct3DFrameMathsTest, BufferSizesMapsAndReuse)
{
    struct Case
    {
        int use;
        std::uint32_t size, d3d11, d3d10;
    };
    // Uniform buffers grow to the next multiple of 16 in both versions, 100 to 112, and a size
    // such as 144 stays. Compute buffers are rounded only for Direct3D 11, where 33 becomes 48.
    // Vertex and index sizes are kept, and the read-only bit changes no size.
    const Case cases[] = {
        {BufferUseUniform, 100, 112, 112},
        {BufferUseUniform | BufferUseReadOnly, 144, 144, 144},
        {BufferUseCompute, 524288, 524288, 524288},
        {BufferUseCompute, 33, 48, 33},
        {BufferUseVertex, 100, 100, 100},
        {BufferUseIndex | BufferUseReadOnly, 49152, 49152, 49152},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(D3D11::bufferByteWidth(c.use, c.size), c.d3d11) << c.use << " " << c.size;
        EXPECT_EQ(D3D10::bufferByteWidth(c.use, c.size), c.d3d10) << c.use << " " << c.size;
    }
    // Wanting 64 bytes where 112 exist reuses the buffer, and the second flag decides between
    // mapping and updating it. A false last flag leaves the contents alone. Wanting 128 exceeds
    // the 112 and forces a new buffer, as does having none.
    EXPECT_EQ(bufferDataPath(true, true, 112, 64, true), BufferDataPath::MapDiscard);
    EXPECT_EQ(bufferDataPath(true, false, 112, 64, true), BufferDataPath::UpdateInPlace);
    EXPECT_EQ(bufferDataPath(true, true, 112, 64, false), BufferDataPath::KeepAsItIs);
    EXPECT_EQ(bufferDataPath(true, true, 112, 128, true), BufferDataPath::Recreate);
    EXPECT_EQ(bufferDataPath(false, false, 0, 16, true), BufferDataPath::Recreate);
    EXPECT_EQ(bufferMapKind(0), BufferMapKind::Write);
    EXPECT_EQ(bufferMapKind(1), BufferMapKind::WriteDiscard);
    EXPECT_EQ(bufferMapKind(5), BufferMapKind::WriteNoOverwrite);
}

TEST(Direct3DFrameMathsTest, EyeTextureViewFormats)
{
    struct Case
    {
        int texture, samples, view;
        ViewDimension dimension;
    };
    namespace D = DxgiFormat;
    // A typeless texture needs a concrete format for its view. The 8-bit BGR layouts get the sRGB
    // form, whereas R8G8B8A8 gets plain UNORM. More than one sample selects the multisampled
    // dimension. The already typed texture in the last row keeps its format and asks for no view.
    const Case cases[] = {
        {D::R32G32B32A32_TYPELESS, 1, D::R32G32B32A32_FLOAT, ViewDimension::Texture2D},
        {D::R32G32B32_TYPELESS, 1, D::R32G32B32_FLOAT, ViewDimension::Texture2D},
        {D::R16G16B16A16_TYPELESS, 4, D::R16G16B16A16_UNORM, ViewDimension::Texture2DMultisampled},
        {D::R8G8B8A8_TYPELESS, 2, D::R8G8B8A8_UNORM, ViewDimension::Texture2DMultisampled},
        {D::B8G8R8A8_TYPELESS, 1, D::B8G8R8A8_UNORM_SRGB, ViewDimension::Texture2D},
        {D::B8G8R8X8_TYPELESS, 1, D::B8G8R8X8_UNORM_SRGB, ViewDimension::Texture2D},
        {D::R8G8B8A8_UNORM, 1, D::R8G8B8A8_UNORM, ViewDimension::None},
    };
    for (const Case& c : cases)
    {
        const RenderTargetViewChoice choice = eyeTextureViewFor(c.texture, c.samples);
        EXPECT_EQ(choice.format, c.view) << c.texture;
        EXPECT_EQ(choice.dimension, c.dimension) << c.texture;
    }
    // In DXGI's numbering 29, 91 and 93 are the sRGB forms of R8G8B8A8, B8G8R8A8 and B8G8R8X8; 28
    // is the plain R8G8B8A8.
    EXPECT_TRUE(isSrgbBackBufferFormat(29));
    EXPECT_TRUE(isSrgbBackBufferFormat(91));
    EXPECT_TRUE(isSrgbBackBufferFormat(93));
    EXPECT_FALSE(isSrgbBackBufferFormat(28));
}

TEST(Direct3DFrameMathsTest, VertexColourBytes)
{
    struct Case
    {
        float vignette;
        std::uint32_t caps;
        VignetteGamma gamma;
        int expected;
    };
    // Bit 0x08 switches the vignette on; without it the byte is 255 whatever the factor. Bit 0x40
    // stands for sRGB and matters only together with RaisedWithSrgb, as the last three rows show
    // by changing one of the two at a time. Negative factors are held at 0.
    const Case cases[] = {
        {-0.2f, 0x08, VignetteGamma::Linear, 0},
        {1.0f, 0x08, VignetteGamma::Linear, 255},
        {0.5f, 0x08, VignetteGamma::Linear, 127},
        {0.5f, 0x00, VignetteGamma::Linear, 255},
        {0.5f, 0x48, VignetteGamma::RaisedWithSrgb, 59},  // truncate(0.5^2.1 x 255.99)
        {0.5f, 0x48, VignetteGamma::Linear, 127},         // Direct3D ignores sRGB here
        {0.5f, 0x08, VignetteGamma::RaisedWithSrgb, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vignetteByte(c.vignette, c.caps, c.gamma), c.expected) << c.vignette << " " << c.caps;
    EXPECT_EQ(timewarpByte(1.0f), 255);
    // 0.5 x 255.99 = 127.995 is truncated to 127, while 1.0 still reaches 255 without overflowing
    // the byte.
    EXPECT_EQ(timewarpByte(0.5f), 127);
    EXPECT_EQ(timewarpByte(0.0f), 0);

    const float position[2] = {-0.5f, 0.25f}, red[2] = {1, 2}, green[2] = {3, 4}, blue[2] = {5, 6};
    const DistortionVertex v = packDistortionVertex(position, 1.0f, 0.5f, red, green, blue, 0x08, VignetteGamma::Linear);
    // Four pairs of floats fill the first 32 bytes, eight bytes each, and the packed colour
    // follows them.
    EXPECT_EQ(offsetof(DistortionVertex, tangentRed), 8u);
    EXPECT_EQ(offsetof(DistortionVertex, tangentGreen), 16u);
    EXPECT_EQ(offsetof(DistortionVertex, tangentBlue), 24u);
    EXPECT_EQ(offsetof(DistortionVertex, colour), 32u);
    EXPECT_FLOAT_EQ(v.position[0], -0.5f);
    EXPECT_FLOAT_EQ(v.tangentGreen[1], 4.0f);
    // The factor 0.5 fills the colour bytes as 127, and the factor 1.0 ends up in the fourth byte
    // as 255.
    EXPECT_EQ(v.colour[0], 127);
    EXPECT_EQ(v.colour[2], 127);
    EXPECT_EQ(v.colour[3], 255);
}

namespace {

// A distortion stand-in that records where it was evaluated: the tangent coordinates are the
// screen position itself, the vignette and timewarp factors derived from it.
D3D11::PinSample echoSample(float u, float v, void* context)
{
    // The context is the caller's counter, which lets the test check how often the grid builder
    // evaluates the distortion.
    ++*static_cast<int*>(context);
    D3D11::PinSample sample{};
    // All three colours get the same coordinates, so a difference between them in a pin can only
    // come from evaluating at different positions.
    sample.tangentRed[0] = sample.tangentGreen[0] = sample.tangentBlue[0] = u;
    sample.tangentRed[1] = sample.tangentGreen[1] = sample.tangentBlue[1] = v;
    sample.vignette = u;
    // Brings v from -1..1 to 0..1, the range that the timewarp byte conversion expects.
    sample.timewarpFactor = (v + 1.0f) / 2.0f;
    return sample;
}

}  // namespace

TEST(Direct3DFrameMathsTest, GridPinsCoverThePanelEvery16Pixels)
{
    std::vector<D3D11::GridPin> pins(D3D11::gridPinCount);
    // The same number of bytes as the large compute buffer in the buffer size test, which is
    // already a multiple of 16.
    EXPECT_EQ(pins.size() * sizeof(D3D11::GridPin), 524288u);
    D3D11::PinPanel panel{1920, 1080, false, {0, 0}, {0, 0}};
    int evaluations = 0;
    D3D11::buildGridPins(pins.data(), panel, echoSample, &evaluations);
    // One evaluation for each colour, made even when the panel has no sub-pixel offsets.
    EXPECT_EQ(evaluations, 3 * D3D11::gridPinCount);

    // Pin (0, 0) sits at pixel (0, 0): u = 1, v = -1.
    const D3D11::GridPin& origin = pins[D3D11::gridPinIndex(0, 0)];
    EXPECT_FLOAT_EQ(origin.tangentGreen[0], 1.0f);
    EXPECT_FLOAT_EQ(origin.tangentGreen[1], -1.0f);
    EXPECT_EQ(origin.vignette[0], 255);
    // v = -1 gives the factor (-1 + 1) / 2 = 0, and so the byte 0.
    EXPECT_EQ(origin.timewarp, 0);
    EXPECT_EQ(origin.zero[0] | origin.zero[1] | origin.zero[2] | origin.zero[3], 0);
    // Pin (30, 34) sits at pixel (480, 544): u = (0.5 - 480 / 960) x 2 = 0, v = (544/1080 - 0.5) x 2.
    const D3D11::GridPin& middle = pins[128 * 30 + 34];
    EXPECT_NEAR(middle.tangentGreen[0], 0.0f, 1e-6f);
    EXPECT_NEAR(middle.tangentGreen[1], (544.0f / 1080 - 0.5f) * 2, 1e-6f);
    EXPECT_EQ(middle.vignette[1], 127);  // v = 0 -> 0.5 -> 127

    // With sub-pixel offsets the red and blue coordinates come from their own positions.
    panel.subpixelOffsets = true;
    panel.redOffset[0] = 960.0f;  // one eye's width: u moves by -2
    panel.blueOffset[1] = 540.0f;  // half the height: v moves by +1
    D3D11::buildGridPins(pins.data(), panel, echoSample, &evaluations);
    const D3D11::GridPin& shifted = pins[D3D11::gridPinIndex(0, 0)];
    // Red is now evaluated at pixel 960: (0.5 - 960 / 960) x 2 = -1. Green has no offset and stays
    // at 1.
    EXPECT_FLOAT_EQ(shifted.tangentRed[0], -1.0f);
    EXPECT_FLOAT_EQ(shifted.tangentGreen[0], 1.0f);
    // Blue is evaluated at row 540: (540 / 1080 - 0.5) x 2 = 0.
    EXPECT_FLOAT_EQ(shifted.tangentBlue[1], 0.0f);

    // A pin's vignette is spread over -1..1, unlike the 0..1 of vignetteByte: -1 gives 0, 0 gives
    // 127 as in the middle pin above, and values over 1 stay at 255.
    EXPECT_EQ(D3D11::pinVignetteByte(-1.0f), 0);
    EXPECT_EQ(D3D11::pinVignetteByte(1.0f), 255);
    EXPECT_EQ(D3D11::pinVignetteByte(3.0f), 255);
    EXPECT_EQ(D3D11::pinTimewarpByte(1.0f), 255);
}

namespace {

class Direct3DEyeGridPinsTest : public RuntimeTest
{
};

}  // namespace

// Compares one pin from the grid with the mesh vertex calculated directly for the same place, so
// that the compute path and the mesh path bend the picture alike.
TEST_F(Direct3DEyeGridPinsTest, PinsAreTheMeshVertexRuleAtTheirPanelPositions)
{
    TestRenderState state;
    const CVR::DeviceRenderState& renderState = *state.get();
    std::vector<D3D11::GridPin> pins(D3D11::gridPinCount);
    D3D11::buildEyeGridPins(renderState, 0, pins.data());

    // The scale and offset come from eye 0's field of view and must belong to the same eye as the
    // distortion passed below.
    const CVR::ScaleOffset ndc = CVR::ndcScaleOffset(renderState.eyeRenderSetups[0].fov);
    // Pin (20, 25) sits at pixel (320, 400) of the 1280 x 800 panel.
    float u, v;
    // Pins are 16 pixels apart: 20 x 16 = 320 and 25 x 16 = 400. That is the middle of the
    // 640-pixel eye and of the panel's height, so u and v are 0 by the position rule in the grid
    // test.
    D3D11::pinScreenPosition(320.0f, 400.0f, 1280, 800, u, v);
    const float screen[2] = {u, v};
    const CVR::DistortionMeshVertex vertex =
        CVR::distortionMeshVertex(screen, false, renderState, renderState.eyeDistortions[0], ndc);
    const D3D11::GridPin& pin = pins[D3D11::gridPinIndex(20, 25)];
    EXPECT_FLOAT_EQ(pin.tangentGreen[0], vertex.tanGreen[0]);
    EXPECT_FLOAT_EQ(pin.tangentGreen[1], vertex.tanGreen[1]);
    EXPECT_FLOAT_EQ(pin.tangentRed[0], vertex.tanRed[0]);
    EXPECT_FLOAT_EQ(pin.tangentBlue[1], vertex.tanBlue[1]);
    // The factors pass through the pin's own byte conversions, because the pin stores bytes where
    // the mesh vertex keeps floats.
    EXPECT_EQ(pin.vignette[0], D3D11::pinVignetteByte(vertex.vignetteFactor));
    EXPECT_EQ(pin.timewarp, D3D11::pinTimewarpByte(vertex.timewarpFactor));
    // The right eye's pins differ (its lens sits the other way).
    std::vector<D3D11::GridPin> right(D3D11::gridPinCount);
    D3D11::buildEyeGridPins(renderState, 1, right.data());
    EXPECT_NE(right[D3D11::gridPinIndex(20, 25)].tangentGreen[0], pin.tangentGreen[0]);
}

TEST(Direct3DFrameMathsTest, EyeTextureMappingsFlipByRenderInterface)
{
    // Direct3D flips with the flip-input bit: offset y 0.25 becomes 0.75, the y scale negated.
    float scale[2] = {0.5f, 0.4f}, offset[2] = {0.25f, 0.25f};
    ASSERT_TRUE(d3dFlipsEyeTexture(0x20));
    ASSERT_FALSE(d3dFlipsEyeTexture(0x00));
    // Works in place on the y parts only: the scale changes sign and the offset becomes 1 -
    // offset, so calling it twice restores the mapping.
    flipTextureMappingY(scale, offset);
    EXPECT_FLOAT_EQ(offset[1], 0.75f);
    EXPECT_FLOAT_EQ(scale[1], -0.4f);
    // GL flips without it: (0.5, 0.4), (0.25, 0.3) are kept as (0.5, -0.4), (0.25, 0.7), and the
    // program is handed the offset (0.25, 0.3).
    ASSERT_TRUE(glFlipsEyeTexture(0x00));
    ASSERT_FALSE(glFlipsEyeTexture(0x20));
    float glScale[2] = {0.5f, 0.4f}, glOffset[2] = {0.25f, 0.3f};
    flipTextureMappingY(glScale, glOffset);
    EXPECT_FLOAT_EQ(glScale[1], -0.4f);
    EXPECT_FLOAT_EQ(glOffset[1], 0.7f);
    float programOffset[2];
    // Turns the flipped y offset back, 1 - 0.7 = 0.3, while the stored scale stays negated. The x
    // offset passes through unchanged.
    glProgramOffset(glOffset, programOffset);
    EXPECT_FLOAT_EQ(programOffset[0], 0.25f);
    // Compared with a tolerance, since taking 0.3 from 1 twice can lose the last bits of a float.
    EXPECT_NEAR(programOffset[1], 0.3f, 1e-6f);
}
