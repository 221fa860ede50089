#pragma once
// How the renderers turn an eye's texture mapping (the scale and offset of its viewport inside
// its texture) upside down. GL textures start at the bottom row, Direct3D ones at the top, so the
// GL renderer flips when the flip-input capability is clear and the Direct3D renderers when it is
// set.

#include <cstdint>

namespace CVR { namespace CAPI {

constexpr std::uint32_t distortionCapFlipInput = 0x20;

// y scale negated, y offset 1 - offset.
void flipTextureMappingY(float scale[2], float offset[2]);

inline bool glFlipsEyeTexture(std::uint32_t distortionCaps)
{
    return !(distortionCaps & distortionCapFlipInput);
}

inline bool d3dFlipsEyeTexture(std::uint32_t distortionCaps)
{
    return (distortionCaps & distortionCapFlipInput) != 0;
}

// The offset the GL distortion program receives: y turned back (1 - y), its scale kept.
void glProgramOffset(const float offset[2], float programOffset[2]);

}}  // namespace CVR::CAPI
