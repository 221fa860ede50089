#pragma once
// The 36-byte distortion vertex the shader-based renderers (GL, Direct3D 10 and 11) upload, and
// its colour bytes: red, green and blue carry the vignette, alpha the timewarp factor.

#include <cstdint>

namespace CVR { namespace CAPI {

struct DistortionVertex
{
    float position[2];
    float tangentRed[2];
    float tangentGreen[2];
    float tangentBlue[2];
    std::uint8_t colour[4];  // R, G, B: vignette; A: timewarp factor
};
static_assert(sizeof(DistortionVertex) == 36, "the distortion vertex layout is 36 bytes");

enum class VignetteGamma
{
    Linear,         // Direct3D: the factor as it is
    RaisedWithSrgb  // GL: the factor raised to 2.1 when the sRGB bit is also set
};

// Distortion capability bits read when packing.
constexpr std::uint32_t distortionCapVignette = 0x08;
constexpr std::uint32_t distortionCapSrgb = 0x40;

// Vignette byte: 255 without the vignette bit, else truncate(max(v, 0) x 255.99), v at most 1.
std::uint8_t vignetteByte(float vignette, std::uint32_t distortionCaps, VignetteGamma gamma);

// Timewarp byte: truncate(t x 255.99), t held to 0..1.
std::uint8_t timewarpByte(float timewarpFactor);

// Packs one mesh vertex given field by field (screen position, timewarp and vignette factors, the
// red, green and blue tangent coordinates).
DistortionVertex packDistortionVertex(const float screenPosition[2], float timewarpFactor, float vignette,
                                      const float tangentRed[2], const float tangentGreen[2],
                                      const float tangentBlue[2], std::uint32_t distortionCaps,
                                      VignetteGamma gamma);

}}  // namespace CVR::CAPI
