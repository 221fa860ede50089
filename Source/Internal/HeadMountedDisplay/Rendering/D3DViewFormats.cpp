/*
 * Picks typed view formats for typeless textures and recognises sRGB back buffers, by lookup on
 * the format number.
 */
#include "HeadMountedDisplay/Rendering/D3DViewFormats.h"

namespace CVR { namespace CAPI {

RenderTargetViewChoice eyeTextureViewFor(int textureFormat, int sampleCount)
{
    int viewFormat = textureFormat;
    switch (textureFormat)
    {
    case DxgiFormat::R32G32B32A32_TYPELESS: viewFormat = DxgiFormat::R32G32B32A32_FLOAT; break;
    case DxgiFormat::R32G32B32_TYPELESS: viewFormat = DxgiFormat::R32G32B32_FLOAT; break;
    case DxgiFormat::R16G16B16A16_TYPELESS: viewFormat = DxgiFormat::R16G16B16A16_UNORM; break;
    case DxgiFormat::R8G8B8A8_TYPELESS: viewFormat = DxgiFormat::R8G8B8A8_UNORM; break;
    // The two BGR formats go to sRGB views, while R8G8B8A8 above goes to plain UNORM.
    case DxgiFormat::B8G8R8A8_TYPELESS: viewFormat = DxgiFormat::B8G8R8A8_UNORM_SRGB; break;
    case DxgiFormat::B8G8R8X8_TYPELESS: viewFormat = DxgiFormat::B8G8R8X8_UNORM_SRGB; break;
    default: break;
    }
    // A format the switch left unchanged needs no view description, so the sample count plays no
    // part. Format 27 with four samples, by contrast, gives format 28 and a multisampled view.
    if (viewFormat == textureFormat)
        return {textureFormat, ViewDimension::None};
    return {viewFormat, sampleCount < 2 ? ViewDimension::Texture2D : ViewDimension::Texture2DMultisampled};
}

bool isSrgbBackBufferFormat(int format)
{
    return format == DxgiFormat::R8G8B8A8_UNORM_SRGB || format == DxgiFormat::B8G8R8A8_UNORM_SRGB ||
           format == DxgiFormat::B8G8R8X8_UNORM_SRGB;
}

}}  // namespace CVR::CAPI
