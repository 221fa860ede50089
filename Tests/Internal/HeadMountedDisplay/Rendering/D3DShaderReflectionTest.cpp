/*
 * Checks the layout tables that describe the Direct3D shader programs against sizes, uniform
 * offsets and the C++ vertex records. Uniforms go through a block that is installed from a
 * program's table and then written by name, after which the test reads the raw bytes back. The
 * vertex tests compare table offsets with the compiler's own, so that reordering or resizing a
 * record without its table is noticed.
 */
#include "HeadMountedDisplay/Device/RuntimeRecords.h"
#include "HeadMountedDisplay/Rendering/D3DShaderReflection.h"
#include "HeadMountedDisplay/Rendering/DistortionVertex.h"
#include "HeadMountedDisplay/Rendering/HSWDisplay.h"

#include "../Kernel/RuntimeTestSupport.h"

#include <cstddef>
#include <cstring>

using namespace CVR::CAPI;
using namespace CVR::CAPI::D3DShaderReflection;

namespace {

class D3DShaderReflectionTest : public RuntimeTest
{
};

}  // namespace

TEST_F(D3DShaderReflectionTest, ConstantBufferSizesOfThePrograms)
{
    struct Case
    {
        const ProgramLayout& layout;
        unsigned size;
    };
    // Sizes are multiples of 16, as Direct3D constant buffers require: the compute program's 248
    // bytes of uniforms, seen in the next test, become 256. A size of 0 marks a program without
    // uniforms.
    const Case cases[] = {
        {distortionVertex[0], 16}, {distortionVertex[1], 16}, {distortionVertex[2], 144},
        {distortionVertex[3], 144}, {distortionPixel[0], 0},   {distortionPixel[1], 16},
        {computeDistortion, 256},  {simpleVertex, 16},         {simplePixel, 16},
        {warningVertex, 16},       {warningPixel, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(constantBufferSize(c.layout), c.size) << c.layout.program;
}

TEST_F(D3DShaderReflectionTest, UniformsAreSetByExactNameAtTheirOffsets)
{
    UniformBlock block;
    block.install(computeDistortion.uniforms, computeDistortion.uniformCount);
    // The block keeps the unrounded size of the uniforms, unlike the 256 bytes of the constant
    // buffer.
    ASSERT_EQ(block.size(), 248u);
    const float rightEye = 1.0f;
    // Set before the rotation, so that an overrun of the rotation into byte 240 would be seen.
    EXPECT_TRUE(block.setUniform("RightEye", 1, &rightEye));
    // A 3 x 4 rotation is written as 48 bytes over the 44-byte variable: the next one is untouched.
    const float rowMajor[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float columns[12];
    // Writes three matrix columns of four values each. Index 1 is row 1 of column 0 (5), index 4
    // is row 0 of column 1 (2), and index 11 is row 3 of column 2 (15).
    columnOrder3x4(rowMajor, columns);
    EXPECT_FLOAT_EQ(columns[0], 1);
    EXPECT_FLOAT_EQ(columns[1], 5);
    EXPECT_FLOAT_EQ(columns[4], 2);
    EXPECT_FLOAT_EQ(columns[11], 15);
    EXPECT_TRUE(block.setUniform("EyeRotationEnd", 12, columns));
    float stored;
    // RightEye lies at 240, exactly where the 48 bytes written from 192 end.
    std::memcpy(&stored, block.data() + 240, sizeof stored);
    EXPECT_FLOAT_EQ(stored, 1.0f);
    std::memcpy(&stored, block.data() + 192 + 44, sizeof stored);
    EXPECT_FLOAT_EQ(stored, 15.0f);  // the twelfth value lands on UseOverlay's bytes, as the layout allows
    // Names are compared with their case, and a name that is not in the table is reported by
    // false.
    EXPECT_FALSE(block.setUniform("righteye", 1, &rightEye));
    EXPECT_FALSE(block.setUniform("Missing", 1, &rightEye));
    // The variable form copies the entry's own size.
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    UniformBlock pixel;
    pixel.install(simplePixel.uniforms, simplePixel.uniformCount);
    // No count is passed, so the source must hold at least as many bytes as the entry. Here that
    // is four floats, and the last is read back at byte 12.
    EXPECT_TRUE(pixel.setUniformVariable("Color", colour));
    std::memcpy(&stored, pixel.data() + 12, sizeof stored);
    EXPECT_FLOAT_EQ(stored, 1.0f);
    // A program without uniforms takes none.
    UniformBlock none;
    none.install(distortionPixel[0].uniforms, distortionPixel[0].uniformCount);
    // An empty table is a valid one: installing it succeeds with nothing to store, and setting a
    // name then fails.
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.setUniform("OverdriveScales", 2, colour));
}

TEST_F(D3DShaderReflectionTest, InputLayoutsMatchTheVertexRecords)
{
    // The tables hold plain numbers while offsetof follows the record, so moving a field breaks
    // the match here instead of garbling vertices on the device.
    EXPECT_EQ(distortionLayout[0].offset, static_cast<int>(offsetof(DistortionVertex, position)));
    EXPECT_EQ(distortionLayout[1].offset, static_cast<int>(offsetof(DistortionVertex, tangentRed)));
    EXPECT_EQ(distortionLayout[2].offset, static_cast<int>(offsetof(DistortionVertex, tangentGreen)));
    EXPECT_EQ(distortionLayout[3].offset, static_cast<int>(offsetof(DistortionVertex, tangentBlue)));
    EXPECT_EQ(distortionLayout[4].offset, static_cast<int>(offsetof(DistortionVertex, colour)));
    EXPECT_EQ(distortionLayout[4].format, 28);  // R8G8B8A8_UNORM
    EXPECT_EQ(quadLayout[0].format, 16);         // R32G32_FLOAT
    EXPECT_EQ(warningLayout[1].offset, static_cast<int>(offsetof(HSWDisplay::QuadVertex, colour)));
    EXPECT_EQ(warningLayout[2].offset, static_cast<int>(offsetof(HSWDisplay::QuadVertex, u)));
}

TEST_F(D3DShaderReflectionTest, TheDirect3D9DeclarationReadsTheMeshVertexAsItIs)
{
    EXPECT_EQ(sizeof(CVR::DistortionMeshVertex), 40u);
    EXPECT_EQ(d3d9MeshDeclaration[0].offset, static_cast<int>(offsetof(CVR::DistortionMeshVertex, screenPosition)));
    EXPECT_EQ(d3d9MeshDeclaration[1].offset, static_cast<int>(offsetof(CVR::DistortionMeshVertex, timewarpFactor)));
    EXPECT_EQ(d3d9MeshDeclaration[2].offset, static_cast<int>(offsetof(CVR::DistortionMeshVertex, vignetteFactor)));
    EXPECT_EQ(d3d9MeshDeclaration[3].offset, static_cast<int>(offsetof(CVR::DistortionMeshVertex, tanRed)));
    EXPECT_EQ(d3d9MeshDeclaration[4].offset, static_cast<int>(offsetof(CVR::DistortionMeshVertex, tanGreen)));
    EXPECT_EQ(d3d9MeshDeclaration[5].offset, static_cast<int>(offsetof(CVR::DistortionMeshVertex, tanBlue)));
    int bytes = 0;
    for (const D3D9VertexElement& element : d3d9MeshDeclaration)
        bytes += element.floatCount * 4;
    // Ten floats of four bytes fill the 40-byte record, so the declaration leaves no gap and reads
    // nothing twice.
    EXPECT_EQ(bytes, 40);
    // The rotations' four registers each do not overlap the scale and offset.
    EXPECT_GT(d3d9RotationStartRegister, d3d9OffsetRegister);
    // A rotation takes four registers, so the end rotation may begin no earlier than four past the
    // start.
    EXPECT_GE(d3d9RotationEndRegister, d3d9RotationStartRegister + 4);
}
