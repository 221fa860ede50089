#pragma once
// The Direct3D 10/11 renderers' sampler-state cache is indexed by a sampler mode 0..12: bit 0
// point filtering, bit 1 anisotropic, bit 2 clamp addressing, bit 3 border addressing. This is the
// description each mode stands for, without the device that creates it.

namespace CVR { namespace CAPI { namespace D3D11 {

enum class SamplerFilter
{
    Linear,       // minification, magnification and mip linear
    Point,        // all three point
    Anisotropic,  // anisotropic, maximum anisotropy 4
};

enum class SamplerAddress
{
    Wrap,
    Clamp,
    Border,  // border colour transparent black
};

struct SamplerDescription
{
    SamplerFilter filter;
    SamplerAddress address;  // the same on all three axes
    unsigned maxAnisotropy;
    float mipBias;
    float minLod;
    float maxLod;
    float borderColour[4];
};

constexpr int samplerModeCount = 13;

SamplerDescription samplerDescriptionForMode(int mode);

}}}  // namespace CVR::CAPI::D3D11
