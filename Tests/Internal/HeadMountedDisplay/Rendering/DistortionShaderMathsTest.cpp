#include "HeadMountedDisplay/Rendering/DistortionShaderMaths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CVR::CAPI::ShaderMaths;

namespace {

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A rotation about the vertical axis, row-major.
void yaw(float radians, float m[16])
{
    const float c = std::cos(radians), s = std::sin(radians);
    const float values[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
}

}  // namespace

TEST(DistortionShaderMathsTest, OverdriveRisesAndFallsByTheirOwnScales)
{
    struct Case
    {
        float newValue, oldValue, expected;
    };
    const Case cases[] = {
        {0.6f, 0.2f, 0.64f},  // rising: 0.6 + 0.4 x 0.1
        {0.2f, 0.6f, 0.18f},  // falling: 0.2 - 0.4 x 0.05
        {0.5f, 0.5f, 0.5f},   // unchanged
        {1.0f, 0.0f, 1.0f},   // clamped above
        {0.0f, 1.0f, 0.0f},   // clamped below
    };
    for (const Case& c : cases)
        EXPECT_NEAR(overdriveChannel(c.newValue, c.oldValue, 0.1f, 0.05f), c.expected, 1e-6f)
            << c.oldValue << " -> " << c.newValue;
    // Overdrive off (the scales -1, -1 are never applied) is the caller's choice; with the
    // scales 0 both targets carry the new colour.
    EXPECT_FLOAT_EQ(overdriveChannel(0.6f, 0.2f, 0.0f, 0.0f), 0.6f);
    // The gamma form works in gamma space and returns to linear.
    const float gammaResult = overdriveChannelGamma(0.6f, 0.2f, 0.1f, 0.05f);
    const float gNew = std::pow(0.6f, 1 / 2.2f), gOld = std::pow(0.2f, 1 / 2.2f);
    EXPECT_NEAR(gammaResult, std::pow(gNew + (gNew - gOld) * 0.1f, 2.2f), 1e-6f);
}

TEST(DistortionShaderMathsTest, FilterTapsAndWeights)
{
    Float2 taps[5];
    filterTaps({0.5f, 0.25f}, {0.24f, 0.08f}, taps);
    const float expectedX[5] = {0.5f, 0.5f - 0.08f, 0.5f - 0.15f, 0.5f + 0.15f, 0.5f + 0.08f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(taps[i].x, expectedX[i], 1e-6f) << i;
    EXPECT_NEAR(taps[2].y, 0.25f - 0.05f, 1e-6f);
    // Equal samples filter to themselves; the centre counts four times.
    const float flat[5] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f};
    EXPECT_NEAR(filteredChannel(flat), 0.3f, 1e-6f);
    const float centreOnly[5] = {1.0f, 0, 0, 0, 0};
    EXPECT_NEAR(filteredChannel(centreOnly), std::sqrt(0.5f), 1e-6f);
}

TEST(DistortionShaderMathsTest, TimewarpWithIdentityMatricesIsThePlainMapping)
{
    const Float2 scale{0.25f, -0.4f}, offset{0.5f, 0.6f};
    const Float2 tangents[] = {{0, 0}, {0.7f, -0.3f}, {-1.2f, 0.9f}};
    for (const Float2& t : tangents)
    {
        const Float2 plain = sourceCoordinate(t, scale, offset);
        for (float factor : {0.0f, 0.5f, 1.0f})
        {
            const Float2 blended = timewarpCoordinateBlendedMatrix(t, identity, identity, factor, scale, offset);
            const Float2 mixed = timewarpCoordinateMixedProducts(t, identity, identity, factor, scale, offset);
            EXPECT_NEAR(blended.x, plain.x, 1e-6f);
            EXPECT_NEAR(blended.y, plain.y, 1e-6f);
            EXPECT_NEAR(mixed.x, plain.x, 1e-6f);
            EXPECT_NEAR(mixed.y, plain.y, 1e-6f);
        }
    }
}

TEST(DistortionShaderMathsTest, TimewarpInterpolatesBetweenStartAndEndRotation)
{
    float start[16], end[16];
    yaw(0.0f, start);
    yaw(0.2f, end);
    const Float2 scale{1, 1}, offset{0, 0};
    const Float2 t{0.1f, 0.2f};
    // Factor 1 gives the end rotation's projection: x' = (c x + s) / (-s x + c).
    const float c = std::cos(0.2f), s = std::sin(0.2f);
    const Float2 atEnd = timewarpCoordinateBlendedMatrix(t, start, end, 1.0f, scale, offset);
    EXPECT_NEAR(atEnd.x, (c * 0.1f + s) / (-s * 0.1f + c), 1e-5f);
    EXPECT_NEAR(atEnd.y, 0.2f / (-s * 0.1f + c), 1e-5f);
    // For rotations (no translation) both forms agree at any factor.
    for (float factor : {0.25f, 0.5f, 0.75f})
    {
        const Float2 a = timewarpCoordinateBlendedMatrix(t, start, end, factor, scale, offset);
        const Float2 b = timewarpCoordinateMixedProducts(t, start, end, factor, scale, offset);
        EXPECT_NEAR(a.x, b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
    }
}

TEST(DistortionShaderMathsTest, ComputeProgramPinCellsAndOutputColumns)
{
    // On a 1920-pixel back buffer each eye is 960 pixels = 60 cells; the first block reads the
    // last column of cells (the grid runs right to left), row 0.
    PinCell first = pinCell(0, 0, 1920.0f);
    EXPECT_EQ(first.pinA, 128 * 59 + 0);
    EXPECT_EQ(first.pinB, first.pinA + 1);
    EXPECT_EQ(first.pinC, first.pinA + 128);
    EXPECT_EQ(first.pinD, first.pinA + 129);
    EXPECT_FLOAT_EQ(first.fractionX, 0.0f);
    // Block (9, 11) is pixel (18, 22): cell (1, 1) at fractions 2/16 and 6/16.
    PinCell inner = pinCell(9, 11, 1920.0f);
    EXPECT_EQ(inner.pinA, 128 * 58 + 1);
    EXPECT_FLOAT_EQ(inner.fractionX, 2.0f / 16.0f);
    EXPECT_FLOAT_EQ(inner.fractionY, 6.0f / 16.0f);

    float a, b, cw, d;
    pinWeights(0.25f, 0.5f, a, b, cw, d);
    EXPECT_FLOAT_EQ(a + b + cw + d, 1.0f);
    EXPECT_FLOAT_EQ(a, 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(cw, 0.75f * 0.5f);

    EXPECT_EQ(computeOutputColumn(5, 1920.0f, false), 10);
    EXPECT_EQ(computeOutputColumn(5, 1920.0f, true), 970);

    int groupsX, groupsY;
    computeDispatchGroups(1920, 1080, groupsX, groupsY);
    EXPECT_EQ(groupsX, 30);  // (960 + 31) / 32
    EXPECT_EQ(groupsY, 34);  // (1080 + 31) / 32
}

namespace {

// A texture whose red is its u coordinate, green its v, blue 1 - u.
void gradientTexture(Float2 uv, void*, float rgba[4])
{
    rgba[0] = uv.x;
    rgba[1] = uv.y;
    rgba[2] = 1.0f - uv.x;
    rgba[3] = 1.0f;
}

}  // namespace

TEST(DistortionShaderMathsTest, ChromaticPixelProgram)
{
    const Float2 coordinates[3] = {{0.2f, 0.3f}, {0.25f, 0.35f}, {0.3f, 0.4f}};
    const float off[2] = {-1.0f, -1.0f};
    const float last[3] = {0.0f, 0.0f, 0.0f};
    // Filtering off (-1): the plain three samples, each channel from its own coordinate.
    ChromaticPixelOutput plain =
        chromaticPixel(gradientTexture, nullptr, coordinates, {0.01f, 0.01f}, 0.5f, -1.0f, off, last);
    EXPECT_FLOAT_EQ(plain.target0[0], 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(plain.target0[1], 0.35f * 0.5f);
    EXPECT_FLOAT_EQ(plain.target0[2], 0.7f * 0.5f);
    EXPECT_FLOAT_EQ(plain.target0[3], 1.0f);
    // Overdrive off: both targets carry the same colour.
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(plain.target1[c], plain.target0[c]);
    // With the filter on a linear gradient the taps average out close to the centre.
    ChromaticPixelOutput filtered =
        chromaticPixel(gradientTexture, nullptr, coordinates, {0.01f, 0.01f}, 1.0f, 1.0f, off, last);
    EXPECT_NEAR(filtered.target0[0], 0.2f, 1e-3f);
    // Overdrive (0.1, 0.05) against the last frame: 0.2 -> 0.6 is written as 0.64.
    const Float2 grey[3] = {{0.6f, 0.6f}, {0.6f, 0.6f}, {0.6f, 0.6f}};
    const float scales[2] = {0.1f, 0.05f};
    const float lastGrey[3] = {0.2f, 0.2f, 0.2f};
    ChromaticPixelOutput overdriven =
        chromaticPixel(gradientTexture, nullptr, grey, {0, 0}, 1.0f, -1.0f, scales, lastGrey);
    EXPECT_NEAR(overdriven.target1[0], 0.64f, 1e-6f);
    EXPECT_NEAR(overdriven.target0[0], 0.6f, 1e-6f);
}

TEST(DistortionShaderMathsTest, ComputeBlocksWithoutVignetteAreLeftUntouched)
{
    const std::uint8_t dark[4] = {0, 127, 127, 0};  // 127 / 255 x 2 - 1 < 0
    const std::uint8_t lit[4] = {0, 0, 128, 0};     // 128 / 255 x 2 - 1 > 0
    EXPECT_FALSE(computeBlockWrites(dark));
    EXPECT_TRUE(computeBlockWrites(lit));
}
