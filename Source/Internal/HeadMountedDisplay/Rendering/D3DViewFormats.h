#pragma once
// Render-target view formats for the Direct3D 10/11 renderers and warning displays: a typeless
// eye texture gets a typed view, and an sRGB back buffer changes the marker colours. Formats are
// the DXGI numbers.

namespace CVR { namespace CAPI {

namespace DxgiFormat {
constexpr int R32G32B32A32_TYPELESS = 1;
constexpr int R32G32B32A32_FLOAT = 2;
constexpr int R32G32B32_TYPELESS = 5;
constexpr int R32G32B32_FLOAT = 6;
constexpr int R16G16B16A16_TYPELESS = 9;
constexpr int R16G16B16A16_UNORM = 11;
constexpr int R32G32_FLOAT = 16;
constexpr int R8G8B8A8_TYPELESS = 27;
constexpr int R8G8B8A8_UNORM = 28;
constexpr int R8G8B8A8_UNORM_SRGB = 29;
constexpr int B8G8R8A8_TYPELESS = 90;
constexpr int B8G8R8A8_UNORM_SRGB = 91;
constexpr int B8G8R8X8_TYPELESS = 92;
constexpr int B8G8R8X8_UNORM_SRGB = 93;
}  // namespace DxgiFormat

enum class ViewDimension
{
    None,  // the view is made without a description
    Texture2D,
    Texture2DMultisampled,
};

struct RenderTargetViewChoice
{
    int format;
    ViewDimension dimension;
};

// The view the warning display makes of an eye texture of this format and sample count.
RenderTargetViewChoice eyeTextureViewFor(int textureFormat, int sampleCount);

// Whether a back-buffer view of this format stores sRGB.
bool isSrgbBackBufferFormat(int format);

}}  // namespace CVR::CAPI
