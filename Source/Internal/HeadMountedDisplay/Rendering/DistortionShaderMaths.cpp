/*
 * Stateless CPU functions that yield the numbers the distortion programs are meant to produce. A
 * tangent becomes a texture coordinate either directly or through one of two timewarp forms.
 * chromaticPixel covers the sampling side, running filterTaps, the caller's sampler,
 * filteredChannel and overdriveChannel in that order. The remaining functions serve the compute
 * path, from a block's pins and their weights to its output column and the dispatch size.
 */
#include "HeadMountedDisplay/Rendering/DistortionShaderMaths.h"

#include <algorithm>
#include <cmath>

namespace CVR { namespace CAPI { namespace ShaderMaths {

namespace {

float clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Perspective divide first, then the texture mapping; p.z must not be zero.
Float2 project(Float3 p, Float2 uvScale, Float2 uvOffset)
{
    return {p.x / p.z * uvScale.x + uvOffset.x, p.y / p.z * uvScale.y + uvOffset.y};
}

// Row-major matrix times (x, y, z, w), first three components.
Float3 transform(const float m[16], float x, float y, float z, float w)
{
    return {m[0] * x + m[1] * y + m[2] * z + m[3] * w, m[4] * x + m[5] * y + m[6] * z + m[7] * w,
            m[8] * x + m[9] * y + m[10] * z + m[11] * w};
}

}  // namespace

Float2 sourceCoordinate(Float2 tangent, Float2 uvScale, Float2 uvOffset)
{
    return {tangent.x * uvScale.x + uvOffset.x, tangent.y * uvScale.y + uvOffset.y};
}

// The w of 1 lets the matrices' fourth column into the result, which
// timewarpCoordinateMixedProducts keeps out with a w of 0. Blending is linear, so both forms agree
// when that column is zero in the first three rows.
Float2 timewarpCoordinateBlendedMatrix(Float2 tangent, const float start[16], const float end[16],
                                       float timewarpFactor, Float2 uvScale, Float2 uvOffset)
{
    float blended[16];
    for (int i = 0; i < 16; ++i)
        blended[i] = start[i] + (end[i] - start[i]) * timewarpFactor;
    return project(transform(blended, tangent.x, tangent.y, 1.0f, 1.0f), uvScale, uvOffset);
}

Float2 timewarpCoordinateMixedProducts(Float2 tangent, const float start[16], const float end[16],
                                       float timewarpFactor, Float2 uvScale, Float2 uvOffset)
{
    const Float3 a = transform(start, tangent.x, tangent.y, 1.0f, 0.0f);
    const Float3 b = transform(end, tangent.x, tangent.y, 1.0f, 0.0f);
    const Float3 p{a.x + (b.x - a.x) * timewarpFactor, a.y + (b.y - a.y) * timewarpFactor,
                   a.z + (b.z - a.z) * timewarpFactor};
    return project(p, uvScale, uvOffset);
}

float overdriveChannel(float newValue, float oldValue, float risingScale, float fallingScale)
{
    // Equal values take the falling scale, which has no effect on a difference of 0. Rising from
    // 0.4 to 0.6 with scale 0.1 gives 0.6 + 0.2 x 0.1 = 0.62.
    const float scale = oldValue < newValue ? risingScale : fallingScale;
    return clamp01(newValue + (newValue - oldValue) * scale);
}

// The clamp inside overdriveChannel acts on the gamma values, before the way back. Inputs must not
// be negative, as pow has no real result for them here.
float overdriveChannelGamma(float newValue, float oldValue, float risingScale, float fallingScale)
{
    const float gammaNew = std::pow(newValue, 1.0f / 2.2f);
    const float gammaOld = std::pow(oldValue, 1.0f / 2.2f);
    return std::pow(overdriveChannel(gammaNew, gammaOld, risingScale, fallingScale), 2.2f);
}

void filterTaps(Float2 coordinate, Float2 footprint, Float2 taps[5])
{
    // The centre has to stay first, because filteredChannel gives index 0 the large weight.
    static const float factors[5] = {0.0f, -1.0f / 3.0f, -5.0f / 8.0f, 5.0f / 8.0f, 1.0f / 3.0f};
    for (int i = 0; i < 5; ++i)
        taps[i] = {coordinate.x + footprint.x * factors[i], coordinate.y + footprint.y * factors[i]};
}

float filteredChannel(const float samples[5])
{
    // The weights add up to 4 + 1 + 1 + 1 + 1 = 8, hence the divisor, so five equal samples keep
    // their value. A lone centre of 1 gives sqrt(4 / 8), about 0.71.
    const float sum = 4.0f * samples[0] * samples[0] + samples[1] * samples[1] + samples[2] * samples[2] +
                      samples[3] * samples[3] + samples[4] * samples[4];
    return std::sqrt(sum / 8.0f);
}

ChromaticPixelOutput chromaticPixel(TextureSampler sample, void* context, const Float2 coordinates[3],
                                    Float2 footprint, float vignette, float filterScale,
                                    const float overdriveScales[2], const float lastColour[3])
{
    float colour[3];
    for (int channel = 0; channel < 3; ++channel)
    {
        // Each channel has its own coordinate and keeps just its own component of the sample, so a
        // pixel costs 3 sampler calls, or 15 with the filter.
        float rgba[4];
        if (filterScale > 0.0f)
        {
            const Float2 d{footprint.x * filterScale, footprint.y * filterScale};
            Float2 taps[5];
            filterTaps(coordinates[channel], d, taps);
            float samples[5];
            for (int i = 0; i < 5; ++i)
            {
                sample(taps[i], context, rgba);
                samples[i] = rgba[channel];
            }
            colour[channel] = filteredChannel(samples);
        }
        else
        {
            sample(coordinates[channel], context, rgba);
            colour[channel] = rgba[channel];
        }
    }
    ChromaticPixelOutput output;
    for (int channel = 0; channel < 3; ++channel)
    {
        // The vignette comes before overdrive, so lastColour has to be vignetted as well, as
        // target0 of the previous frame is. It is not read when overdriveScales[0] is 0 or less.
        const float value = colour[channel] * vignette;
        output.target0[channel] = value;
        output.target1[channel] = overdriveScales[0] > 0.0f
                                      ? overdriveChannel(value, lastColour[channel], overdriveScales[0],
                                                         overdriveScales[1])
                                      : value;
    }
    output.target0[3] = output.target1[3] = 1.0f;
    return output;
}

bool computeBlockWrites(const std::uint8_t pinVignetteBytes[4])
{
    // Byte 127 maps to about -0.004 and 128 to about 0.004, so one pin of 128 or more is enough.
    for (int i = 0; i < 4; ++i)
        if (pinVignetteBytes[i] / 255.0f * 2.0f - 1.0f > 0.0f)
            return true;
    return false;
}

PinCell pinCell(int blockX, int blockY, float framebufferWidth)
{
    const float px = static_cast<float>(blockX * 2);
    const float py = static_cast<float>(blockY * 2);
    const float cellX = std::floor(px / 16.0f);
    const float cellY = std::floor(py / 16.0f);
    // Pin columns run against x: at width 1920, cell 0 gives 960 / 16 - 1 - 0 = 59 and cell 1
    // gives 58.
    const int column = static_cast<int>(framebufferWidth * 0.5f / 16.0f - 1.0f - cellX);
    const int row = static_cast<int>(cellY);
    PinCell cell;
    // Pins are stored column by column, 128 to a column, so + 1 is the next row and + 128 the next
    // column.
    cell.pinA = 128 * column + row;
    cell.pinB = cell.pinA + 1;
    cell.pinC = cell.pinA + 128;
    cell.pinD = cell.pinA + 129;
    cell.fractionX = px / 16.0f - cellX;
    cell.fractionY = py / 16.0f - cellY;
    return cell;
}

void pinWeights(float x, float y, float& weightA, float& weightB, float& weightC, float& weightD)
{
    // Since columns run against x, the cell's left edge belongs to C and D: at (0, 0) C has the
    // whole weight. The four weights sum to 1.
    weightA = x * (1.0f - y);
    weightC = (1.0f - x) * (1.0f - y);
    weightB = x * y;
    weightD = (1.0f - x) * y;
}

int computeOutputColumn(int blockX, float framebufferWidth, bool rightEye)
{
    const int px = blockX * 2;
    return rightEye ? static_cast<int>(0.5f * framebufferWidth + static_cast<float>(px)) : px;
}

void computeDispatchGroups(int backBufferWidth, int backBufferHeight, int& groupsX, int& groupsY)
{
    // Rounds up so that a partial group still covers the edge: 1920 x 1080 gives 991 / 32 = 30 and
    // 1111 / 32 = 34 groups.
    groupsX = (backBufferWidth / 2 + 31) / 32;
    groupsY = (backBufferHeight + 31) / 32;
}

}}}  // namespace CVR::CAPI::ShaderMaths
