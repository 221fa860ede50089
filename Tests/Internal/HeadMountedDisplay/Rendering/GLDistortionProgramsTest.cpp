// Every GLSL text of the GL renderer and warning display compiles and links behind both version
// headers on Mesa, the linked programs list the uniforms the renderer sets, and the timewarp
// program maps a grid as the CPU reference does.
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Rendering/DistortionShaderMaths.h"
#include "HeadMountedDisplay/Rendering/GLDistortionShaders.h"
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"
#include "HeadMountedDisplay/Rendering/GLShader.h"
#include "HeadMountedDisplay/Rendering/GLShaderHeaders.h"
#include "HeadMountedDisplay/Rendering/GLShaderSet.h"

#include "OffscreenGLTest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace CVR;
using namespace CVR::CAPI;

namespace {

// Tests get their programs from link() and look up uniforms with lists(). Both need the offscreen
// context from SetUp to be current, since they go through the current function table. The 16 x 16
// buffer gives the grid test one pixel for each of its 256 points.
class GLDistortionProgramsTest : public OffscreenGLTest<16, 16>
{
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
    }

    // Links the two texts behind the header; the compile logs go into the failure message.
    Ptr<GL::ShaderSet> link(const char* header, const char* vertexText, const char* fragmentText, std::string& log)
    {
        GLFunctionTable& gl = *GLFunctionTable::current();
        const String vertexSource = String(header) + vertexText;
        const String fragmentSource = String(header) + fragmentText;
        // adopt takes over the reference that new made, so no separate release is needed; the
        // local handles drop theirs when link returns.
        Ptr<GL::Shader> vertex = Ptr<GL::Shader>::adopt(
            new GL::VertexShader(&params, vertexSource.toCStr(), vertexSource.size(), nullptr, 0));
        Ptr<GL::Shader> fragment = Ptr<GL::Shader>::adopt(
            new GL::FragmentShader(&params, fragmentSource.toCStr(), fragmentSource.size(), nullptr, 0));
        Ptr<GL::ShaderSet> set = Ptr<GL::ShaderSet>::adopt(new GL::ShaderSet());
        set->setShader(vertex.get());
        // The program can link once both stages are in, so this second result is the one that
        // counts; the result for the vertex shader alone is ignored.
        const bool linked = set->setShader(fragment.get());
        char text[2048] = {};
        // The logs are collected before the result is looked at, so a failed compile still reaches
        // the caller. Each is cut to the 2048 bytes of the buffer, terminator included.
        for (GLuint name : {vertex->name(), fragment->name()})
        {
            gl.glGetShaderInfoLog(name, sizeof text, nullptr, text);
            log += text;
        }
        gl.glGetProgramInfoLog(set->program(), sizeof text, nullptr, text);
        log += text;
        // A null pointer stands for a failed link; callers assert on it and print the log.
        return linked ? set : Ptr<GL::ShaderSet>();
    }

    // Name and type must both match. A false result therefore does not tell a missing uniform from
    // one listed with another type. The types asked for here are 2, 3 and 4 for vectors and 16 for
    // a 4 x 4 matrix.
    static bool lists(const GL::ShaderSet& set, const char* name, int type)
    {
        for (int i = 0; i < set.uniforms().size(); ++i)
            if (std::strcmp(set.uniforms()[i].name, name) == 0)
                return set.uniforms()[i].type == type;
        return false;
    }

    // The shaders get a pointer to this record. As a fixture member it outlives the programs,
    // which the test bodies hold in local variables.
    GL::RenderParams params;
};

}  // namespace

TEST_F(GLDistortionProgramsTest, EveryProgramLinksBehindBothHeaders)
{
    for (const char* header : {GL::glsl110Header, GL::glsl150Header})
    {
        // Comparing the pointers is enough, because the loop takes them from these same two names;
        // the result goes into the failure message.
        const bool modern = header == GL::glsl150Header;
        // Bit 0 picks the chromatic program and bit 1 timewarp. The vertex text depends on both
        // bits, the fragment text on bit 0 alone: bits 3 links vertex text 3 with fragment text 1,
        // bits 2 links vertex text 2 with fragment text 0.
        for (int bits = 0; bits < 4; ++bits)
        {
            std::string log;
            Ptr<GL::ShaderSet> set =
                link(header, GL::distortionVertexTexts[bits], GL::distortionFragmentTexts[bits & 1], log);
            ASSERT_TRUE(set) << "bits " << bits << (modern ? " (1.50)" : " (1.10)") << ": " << log;
            EXPECT_TRUE(lists(*set, "EyeToSourceUVScale", 2)) << bits;
            EXPECT_TRUE(lists(*set, "EyeToSourceUVOffset", 2)) << bits;
            // Checked in both directions: a program without the bit must not list the uniform, so
            // a text placed at the wrong index shows up even though it links.
            EXPECT_EQ(lists(*set, "EyeRotationStart", 16), (bits & 2) != 0) << bits;
            EXPECT_EQ(lists(*set, "OverdriveScales_IsSrgb", 3), (bits & 1) != 0) << bits;
            EXPECT_GE(set->samplerLocation(0), 0) << bits;
        }
        // This log is shared by the solid colour and warning programs, so a failure message can
        // also hold the output of the programs linked before it.
        std::string log;
        for (const char* fragment : {GL::solidColourFragmentText, GL::solidGammaColourFragmentText})
        {
            Ptr<GL::ShaderSet> solid = link(header, GL::solidVertexText, fragment, log);
            ASSERT_TRUE(solid) << log;
            EXPECT_TRUE(lists(*solid, "Color", 4));
            EXPECT_TRUE(lists(*solid, "Scale", 2));
            EXPECT_TRUE(lists(*solid, "PositionOffset", 2));
        }
        Ptr<GL::ShaderSet> warning = link(header, GL::warningVertexText, GL::warningFragmentText, log);
        ASSERT_TRUE(warning) << log;
        EXPECT_TRUE(lists(*warning, "Scale", 2));
    }
}

// The CPU reference puts the new colour into target 0 and the overdriven one into target 1.
// Swapped locations would still link and merely exchange the two pictures, so the numbers are
// asked for by name; an unknown output would give -1.
TEST_F(GLDistortionProgramsTest, TheTwoTargetProgramWritesItsOutputsInOrder)
{
    std::string log;
    Ptr<GL::ShaderSet> set =
        link(GL::glsl150Header, GL::distortionVertexTexts[1], GL::distortionFragmentTexts[1], log);
    ASSERT_TRUE(set) << log;
    GLFunctionTable& gl = *GLFunctionTable::current();
    EXPECT_EQ(gl.glGetFragDataLocation(set->program(), "FragData0"), 0);
    EXPECT_EQ(gl.glGetFragDataLocation(set->program(), "FragData1"), 1);
}

namespace {

// A row-major rotation about the vertical axis, then about x: not symmetric, so a program that
// took the transpose would turn the picture the other way.
void rotation(float yaw, float pitch, float out[16])
{
    // The matrix is the product yaw times pitch with an identity last row and column, so there is
    // no translation and both timewarp forms of the CPU reference agree for it.
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const float m[16] = {cy, sy * sp, sy * cp, 0, 0, cp, -sp, 0, -sy, cy * sp, cy * cp, 0, 0, 0, 0, 1};
    std::memcpy(out, m, sizeof m);
}

}  // namespace

// The timewarp program itself, drawn into a 16 x 16 grid (one point per pixel, each with its own
// tangent and timewarp factor) and read back: every pixel's source coordinate is the CPU
// reference's for the same row-major start and end rotations.
TEST_F(GLDistortionProgramsTest, TheTimewarpProgramMapsAGridAsTheCpuReferenceDoes)
{
    // Stands in for the colour fragment text: it writes the interpolated source coordinate as red
    // and green, so the read-back bytes are the coordinate in steps of 1/255.
    const char* const coordinateFragment =
        "_FRAGCOLOR_DECLARATION\n"
        "_FS_IN vec4 oColor;\n"
        "_FS_IN vec2 oTexCoord0;\n"
        "void main() { _FRAGCOLOR = vec4(oTexCoord0, 0.0, 1.0); }\n";
    std::string log;
    Ptr<GL::ShaderSet> set = link(GL::glsl150Header, GL::distortionVertexTexts[2], coordinateFragment, log);
    ASSERT_TRUE(set) << log;

    float start[16], end[16];
    rotation(0.35f, 0.2f, start);
    rotation(-0.25f, 0.3f, end);
    const ShaderMaths::Float2 scale{0.3f, 0.3f};
    const ShaderMaths::Float2 offset{0.5f, 0.5f};
    ASSERT_TRUE(set->setUniform("EyeToSourceUVScale", 2, &scale.x));
    ASSERT_TRUE(set->setUniform("EyeToSourceUVOffset", 2, &offset.x));
    // The matrices go in row-major, just as the CPU reference takes them. A missing or doubled
    // transpose on the way to the shader is what this test is built to catch.
    ASSERT_TRUE(set->setUniform4x4f("EyeRotationStart", start));
    ASSERT_TRUE(set->setUniform4x4f("EyeRotationEnd", end));

    constexpr int size = 16;
    std::vector<float> positions, colours, tangents;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Points sit on pixel centres: x = 0 gives 0.5 / 16 x 2 - 1 = -0.9375, which the
            // viewport maps back to 0.5. A point on a pixel border could land in either neighbour.
            positions.insert(positions.end(), {(x + 0.5f) / size * 2 - 1, (y + 0.5f) / size * 2 - 1});
            // The alpha carries the timewarp factor. It runs from 0 at (0, 0) to 30 / 30 = 1 at
            // (15, 15), so the grid covers both end rotations and the blends between them.
            colours.insert(colours.end(), {1.0f, 1.0f, 1.0f, float(x + y) / (2 * size - 2)});
            // The tangents run from -0.75 to 0.75 on both axes, so positive and negative
            // directions are tested alike.
            tangents.insert(tangents.end(), {(x - 7.5f) / 10.0f, (y - 7.5f) / 10.0f});
        }
    GLFunctionTable& gl = *GLFunctionTable::current();
    const GLuint program = set->program();
    gl.glUseProgram(program);
    struct Attribute
    {
        const char* name;
        int components;
        // A reference, not a copy: the pointers handed to GL below are those of the original
        // vectors.
        const std::vector<float>& values;
    };
    const Attribute attributes[] = {{"Position", 2, positions}, {"Color", 4, colours}, {"TexCoord0", 2, tangents}};
    for (const Attribute& attribute : attributes)
    {
        const GLint location = gl.glGetAttribLocation(program, attribute.name);
        ASSERT_GE(location, 0) << attribute.name;
        gl.glEnableVertexAttribArray(GLuint(location));
        // With no buffer bound, GL reads these arrays from client memory at the draw call. The
        // vectors must therefore not grow or go away before glDrawArrays.
        gl.glVertexAttribPointer(GLuint(location), attribute.components, GL_FLOAT, GL_FALSE, 0,
                                 attribute.values.data());
    }
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Points are drawn in the order they were filled in, row by row from the bottom, so point i is
    // also pixel i of the read-back.
    glDrawArrays(GL_POINTS, 0, size * size);
    const std::vector<unsigned char> pixels = offscreen.readPixels();
    for (const Attribute& attribute : attributes)
        gl.glDisableVertexAttribArray(GLuint(gl.glGetAttribLocation(program, attribute.name)));

    // Entry (r, c) of the copy is entry (c, r) of the original. These matrices never reach the
    // program; they measure how far off a transposed upload would be.
    float transposedStart[16], transposedEnd[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            transposedStart[4 * r + c] = start[4 * c + r];
            transposedEnd[4 * r + c] = end[4 * c + r];
        }
    int mismatches = 0;
    float transposedDistance = 0;
    for (int i = 0; i < size * size; ++i)
    {
        const ShaderMaths::Float2 tangent{tangents[size_t(2 * i)], tangents[size_t(2 * i + 1)]};
        const float factor = colours[size_t(4 * i + 3)];
        const ShaderMaths::Float2 expected =
            ShaderMaths::timewarpCoordinateMixedProducts(tangent, start, end, factor, scale, offset);
        const ShaderMaths::Float2 transposed =
            ShaderMaths::timewarpCoordinateMixedProducts(tangent, transposedStart, transposedEnd, factor, scale, offset);
        const float red = pixels[size_t(4 * i)] / 255.0f;
        const float green = pixels[size_t(4 * i + 1)] / 255.0f;
        // The buffer clamps colours to 0..1, so the reference is clamped too. Storing as bytes
        // costs up to half a step of 1/255, and the limit of two steps leaves room for rounding in
        // the shader.
        if (std::fabs(red - std::min(std::max(expected.x, 0.0f), 1.0f)) > 2.0f / 255 ||
            std::fabs(green - std::min(std::max(expected.y, 0.0f), 1.0f)) > 2.0f / 255)
            ++mismatches;
        transposedDistance = std::max(transposedDistance, std::fabs(transposed.x - expected.x));
    }
    EXPECT_EQ(mismatches, 0);
    // Guards the test itself: 0.05 is about 13 steps of 1/255 against a tolerance of 2, so a
    // transposed matrix could not pass as a match.
    EXPECT_GT(transposedDistance, 0.05f) << "the grid must tell a matrix from its transpose";
}
