#pragma once
// What the distortion programs compute, written out on the CPU. The GLSL programs of the GL
// renderer are built from the same formulas; the Direct3D programs cannot be compiled here, so
// these functions are their reference, and the offscreen GL tests compare drawn pixels with them.

#include <cstdint>

namespace CVR { namespace CAPI { namespace ShaderMaths {

struct Float2
{
    float x, y;
};

struct Float3
{
    float x, y, z;
};

// Without timewarp: the channel's tangent-space coordinate mapped into the eye texture.
Float2 sourceCoordinate(Float2 tangent, Float2 uvScale, Float2 uvOffset);

// Direct3D form of timewarp: the two row-major rotation matrices are blended element by element
// with the vertex's timewarp factor, and the blend is applied to (u.x, u.y, 1, 1).
Float2 timewarpCoordinateBlendedMatrix(Float2 tangent, const float start[16], const float end[16],
                                       float timewarpFactor, Float2 uvScale, Float2 uvOffset);

// GL form of timewarp: each matrix is applied to (u.x, u.y, 1, 0) and the two products are mixed.
Float2 timewarpCoordinateMixedProducts(Float2 tangent, const float start[16], const float end[16],
                                       float timewarpFactor, Float2 uvScale, Float2 uvOffset);

// Overdrive of one channel: new + (new - old) x scale, the rising scale where the value grows,
// the falling one otherwise, clamped to 0..1.
float overdriveChannel(float newValue, float oldValue, float risingScale, float fallingScale);

// The GL program's sRGB form: both values taken to gamma 1/2.2 first, the result back to 2.2.
float overdriveChannelGamma(float newValue, float oldValue, float risingScale, float fallingScale);

// The anti-aliasing filter's five taps along one channel coordinate, d being the screen-space
// footprint: u, u - d/3, u - 5d/8, u + 5d/8, u + d/3.
void filterTaps(Float2 coordinate, Float2 footprint, Float2 taps[5]);

// The filtered channel from its five samples (centre first): the centre weighted 4, averaged in
// squares.
float filteredChannel(const float samples[5]);

// The chromatic pixel program of the Direct3D renderers on one fragment. sample(u, v, context)
// returns the eye texture's RGBA at a coordinate. footprint is |d/dx| + |d/dy| of the green
// coordinate; the filter runs when filterScale (AaDerivativeMult) > 0, overdrive when
// overdriveScales[0] > 0 against the last frame's colour.
using TextureSampler = void (*)(Float2 coordinate, void* context, float rgba[4]);
struct ChromaticPixelOutput
{
    float target0[4];  // the distorted colour
    float target1[4];  // the overdriven colour, or the same colour without overdrive
};
ChromaticPixelOutput chromaticPixel(TextureSampler sample, void* context, const Float2 coordinates[3],
                                    Float2 footprint, float vignette, float filterScale,
                                    const float overdriveScales[2], const float lastColour[3]);

// Compute program: which pins a 2 x 2 pixel block reads and how it weighs them.
struct PinCell
{
    int pinA, pinB, pinC, pinD;  // A, next row, next column, next row and column
    float fractionX, fractionY;  // position inside the 16-pixel cell
};
PinCell pinCell(int blockX, int blockY, float framebufferWidth);

// Bilinear weights of the four pins for a pixel at (x, y) inside its cell (x, y in 0..1):
// A x(1 - y), C (1 - x)(1 - y), B x y, D (1 - x) y.
void pinWeights(float x, float y, float& weightA, float& weightB, float& weightC, float& weightD);

// Whether the compute program writes a block whose pins carry these vignette bytes: only when one
// of them stands for a vignette above 0 (byte / 255 x 2 - 1).
bool computeBlockWrites(const std::uint8_t pinVignetteBytes[4]);

// Column the compute program writes a block to: the right eye's blocks land in the right half.
int computeOutputColumn(int blockX, float framebufferWidth, bool rightEye);

// The compute dispatch size for a back buffer: groups of 32 x 32 pixels (16 x 16 threads of
// 2 x 2 pixels) over one eye's half width.
void computeDispatchGroups(int backBufferWidth, int backBufferHeight, int& groupsX, int& groupsY);

}}}  // namespace CVR::CAPI::ShaderMaths
