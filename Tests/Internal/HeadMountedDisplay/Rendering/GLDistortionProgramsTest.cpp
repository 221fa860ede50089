// Every GLSL text of the GL renderer and warning display compiles and links behind both version
// headers on Mesa, and the linked programs list the uniforms the renderer sets.
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Rendering/GLDistortionShaders.h"
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"
#include "HeadMountedDisplay/Rendering/GLShader.h"
#include "HeadMountedDisplay/Rendering/GLShaderHeaders.h"
#include "HeadMountedDisplay/Rendering/GLShaderSet.h"

#include "OffscreenGLTest.h"

#include <cstring>
#include <string>

using namespace CVR;
using namespace CVR::CAPI;

namespace {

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
        Ptr<GL::Shader> vertex = Ptr<GL::Shader>::adopt(
            new GL::VertexShader(&params, vertexSource.toCStr(), vertexSource.size(), nullptr, 0));
        Ptr<GL::Shader> fragment = Ptr<GL::Shader>::adopt(
            new GL::FragmentShader(&params, fragmentSource.toCStr(), fragmentSource.size(), nullptr, 0));
        Ptr<GL::ShaderSet> set = Ptr<GL::ShaderSet>::adopt(new GL::ShaderSet());
        set->setShader(vertex.get());
        const bool linked = set->setShader(fragment.get());
        char text[2048] = {};
        for (GLuint name : {vertex->name(), fragment->name()})
        {
            gl.glGetShaderInfoLog(name, sizeof text, nullptr, text);
            log += text;
        }
        gl.glGetProgramInfoLog(set->program(), sizeof text, nullptr, text);
        log += text;
        return linked ? set : Ptr<GL::ShaderSet>();
    }

    static bool lists(const GL::ShaderSet& set, const char* name, int type)
    {
        for (int i = 0; i < set.uniforms().size(); ++i)
            if (std::strcmp(set.uniforms()[i].name, name) == 0)
                return set.uniforms()[i].type == type;
        return false;
    }

    GL::RenderParams params;
};

}  // namespace

TEST_F(GLDistortionProgramsTest, EveryProgramLinksBehindBothHeaders)
{
    for (const char* header : {GL::glsl110Header, GL::glsl150Header})
    {
        const bool modern = header == GL::glsl150Header;
        for (int bits = 0; bits < 4; ++bits)
        {
            std::string log;
            Ptr<GL::ShaderSet> set =
                link(header, GL::distortionVertexTexts[bits], GL::distortionFragmentTexts[bits & 1], log);
            ASSERT_TRUE(set) << "bits " << bits << (modern ? " (1.50)" : " (1.10)") << ": " << log;
            EXPECT_TRUE(lists(*set, "EyeToSourceUVScale", 2)) << bits;
            EXPECT_TRUE(lists(*set, "EyeToSourceUVOffset", 2)) << bits;
            EXPECT_EQ(lists(*set, "EyeRotationStart", 16), (bits & 2) != 0) << bits;
            EXPECT_EQ(lists(*set, "OverdriveScales_IsSrgb", 3), (bits & 1) != 0) << bits;
            EXPECT_GE(set->samplerLocation(0), 0) << bits;
        }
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
