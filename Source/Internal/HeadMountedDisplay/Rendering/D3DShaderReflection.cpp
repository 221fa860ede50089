/*
 * Holds constant tables describing the shader programs' uniforms and vertex inputs, plus one
 * function that sizes a program's constant buffer. A program entry points at a uniform table and
 * repeats its length as a literal, so adding or removing a uniform means changing the count in
 * every entry that uses the table. Programs with the same uniforms can share one table.
 */
#include "HeadMountedDisplay/Rendering/D3DShaderReflection.h"

#include "HeadMountedDisplay/Rendering/D3DBufferSizing.h"
#include "HeadMountedDisplay/Rendering/D3DViewFormats.h"

namespace CVR { namespace CAPI { namespace D3DShaderReflection {

namespace {

const UniformDescription uvUniforms[] = {
    {"EyeToSourceUVScale", 0, 0, 8},
    {"EyeToSourceUVOffset", 0, 8, 8},
};

const UniformDescription timewarpUniforms[] = {
    {"EyeToSourceUVScale", 0, 0, 8},
    {"EyeToSourceUVOffset", 0, 8, 8},
    {"EyeRotationStart", 0, 16, 64},
    {"EyeRotationEnd", 0, 80, 64},
};

const UniformDescription chromaticPixelUniforms[] = {
    {"OverdriveScales", 0, 0, 8},
    {"AaDerivativeMult", 0, 8, 4},
};

// The rotations are 3 x 3 in three registers each, the last register cut to 12 bytes.
const UniformDescription computeUniforms[] = {
    {"Padding1", 0, 0, 64},
    {"Padding2", 0, 64, 64},
    {"EyeToSourceUVScale", 0, 128, 8},
    {"EyeToSourceUVOffset", 0, 136, 8},
    {"EyeRotationStart", 0, 144, 44},
    {"EyeRotationEnd", 0, 192, 44},
    {"UseOverlay", 0, 236, 4},
    {"RightEye", 0, 240, 4},
    {"FbSizePixelsX", 0, 244, 4},
};

const UniformDescription quadVertexUniforms[] = {
    {"PositionOffset", 0, 0, 8},
    {"Scale", 0, 8, 8},
};

const UniformDescription colourUniforms[] = {
    {"Color", 0, 0, 16},
};

}  // namespace

// Bit 0 of the index selects chromatic and bit 1 timewarp, so entry 3 is both; only timewarp
// changes the uniforms.
const ProgramLayout distortionVertex[4] = {
    {"plain", uvUniforms, 2},
    {"chromatic", uvUniforms, 2},
    {"timewarp", timewarpUniforms, 4},
    {"timewarp and chromatic", timewarpUniforms, 4},
};

const ProgramLayout distortionPixel[2] = {
    {"plain", nullptr, 0},
    {"chromatic with overdrive and filtering", chromaticPixelUniforms, 2},
};

// UseOverlay at byte 236 sits in the four bytes left free by the shortened end rotation (192 +
// 44). The last uniform ends at 248, which rounds up to a 256-byte buffer.
const ProgramLayout computeDistortion = {"compute distortion", computeUniforms, 9};
const ProgramLayout simpleVertex = {"quad", quadVertexUniforms, 2};
const ProgramLayout simplePixel = {"single colour", colourUniforms, 1};
const ProgramLayout warningVertex = {"warning panel", quadVertexUniforms, 2};
const ProgramLayout warningPixel = {"warning picture", colourUniforms, 1};

// Four two-float elements fill bytes 0 to 31, and the four-byte colour ends the vertex at 36.
const InputElement distortionLayout[5] = {
    {"Position", 0, DxgiFormat::R32G32_FLOAT, 0},
    {"TexCoord", 0, DxgiFormat::R32G32_FLOAT, 8},
    {"TexCoord", 1, DxgiFormat::R32G32_FLOAT, 16},
    {"TexCoord", 2, DxgiFormat::R32G32_FLOAT, 24},
    {"Color", 0, DxgiFormat::R8G8B8A8_UNORM, 32},
};

const InputElement quadLayout[1] = {{"Position", 0, DxgiFormat::R32G32_FLOAT, 0}};

// Position has three floats here, so the colour starts at 12 and the coordinate at 16, which makes
// 24 bytes.
const InputElement warningLayout[3] = {
    {"Position", 0, DxgiFormat::R32G32B32_FLOAT, 0},
    {"Color", 0, DxgiFormat::R8G8B8A8_UNORM, 12},
    {"TexCoord", 0, DxgiFormat::R32G32_FLOAT, 16},
};

// Screen position, timewarp factor, vignette factor, then the red, green and blue coordinates.
const D3D9VertexElement d3d9MeshDeclaration[6] = {
    {D3D9Usage::Position, 0, 2, 0},  {D3D9Usage::Position, 1, 1, 8},  {D3D9Usage::Position, 2, 1, 12},
    {D3D9Usage::TexCoord, 0, 2, 16}, {D3D9Usage::TexCoord, 1, 2, 24}, {D3D9Usage::TexCoord, 2, 2, 32},
};

unsigned constantBufferSize(const ProgramLayout& layout)
{
    const size_t block = uniformBlockSize(layout.uniforms, layout.uniformCount);
    // The chromatic pixel block ends at byte 12 and gets 16; the timewarp block of 144 stays as it
    // is. The Direct3D 11 rule serves version 10 too, since both round uniform buffers alike.
    return block ? D3D11::bufferByteWidth(BufferUseUniform, static_cast<std::uint32_t>(block)) : 0;
}

}}}  // namespace CVR::CAPI::D3DShaderReflection
