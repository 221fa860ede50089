/*
 * Decodes a mode's bits into a sampler description, settling addressing and filtering separately;
 * mode 6, for example, is clamped and anisotropic.
 */
#include "HeadMountedDisplay/Rendering/D3D11SamplerModes.h"

namespace CVR { namespace CAPI { namespace D3D11 {

SamplerDescription samplerDescriptionForMode(int mode)
{
    // Fields not set below stay zero: mip bias, lowest level, border colour and, outside the
    // anisotropic case, maximum anisotropy.
    SamplerDescription description{};
    if (mode & 4)
        description.address = SamplerAddress::Clamp;
    else if (mode & 8)
        description.address = SamplerAddress::Border;
    else
        description.address = SamplerAddress::Wrap;
    if (mode & 1)
        description.filter = SamplerFilter::Point;
    else if (mode & 2)
    {
        description.filter = SamplerFilter::Anisotropic;
        description.maxAnisotropy = 4;
    }
    else
        description.filter = SamplerFilter::Linear;
    description.maxLod = 15.0f;
    return description;
}

}}}  // namespace CVR::CAPI::D3D11
