// The GL resource classes on a real offscreen Mesa context: buffers, textures, shaders, linked
// sets with their uniform lists, fills and the context handle.
#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Rendering/GLBuffer.h"
#include "HeadMountedDisplay/Rendering/GLContextHandle.h"
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"
#include "HeadMountedDisplay/Rendering/GLShader.h"
#include "HeadMountedDisplay/Rendering/GLShaderFill.h"
#include "HeadMountedDisplay/Rendering/GLShaderHeaders.h"
#include "HeadMountedDisplay/Rendering/GLShaderSet.h"
#include "HeadMountedDisplay/Rendering/GLTexture.h"

#include "OffscreenGLTest.h"

#include <cstring>

using namespace CVR;
using namespace CVR::CAPI;

namespace {

// Runs each test on a 32 by 32 offscreen context. The fixture supplies the function table, the
// render parameters that the resources are built with, and helpers that compile shaders and link
// them into sets.
class GLResourcesTest : public OffscreenGLTest<32, 32>
{
protected:
    void SetUp() override
    {
        // The base class goes first because it can skip the test. In that case gl stays null,
        // which does no harm since the body of a skipped test is not run.
        OffscreenGLTest::SetUp();
        if (IsSkipped())
            return;
        gl = GLFunctionTable::current();
    }

    template <class ShaderClass>
    Ptr<GL::Shader> shader(const char* body)
    {
        // The header has to come before the body, which uses macros such as _VS_IN and _FRAGCOLOR
        // that it does not define itself. The choice follows the version of the running context.
        String text = String(GL::versionHeaderFor(gl->version)) + body;
        return Ptr<GL::Shader>::adopt(new ShaderClass(&params, text.toCStr(), text.size(), nullptr, 0));
    }

    // A set of a pass-through vertex shader and the given fragment text; false when it does not link.
    Ptr<GL::ShaderSet> linkedSet(const char* vertexBody, const char* fragmentBody, bool* linked = nullptr)
    {
        Ptr<GL::ShaderSet> set = Ptr<GL::ShaderSet>::adopt(new GL::ShaderSet());
        // The Ptr returned by shader() is a temporary that ends with this statement, so the shader
        // lives on only through what the set holds.
        set->setShader(shader<GL::VertexShader>(vertexBody).get());
        // Only now are both stages present, so the result of this second call is the one that
        // tells whether the program linked.
        const bool ok = set->setShader(shader<GL::FragmentShader>(fragmentBody).get());
        if (linked)
            *linked = ok;
        return set;
    }

    GLFunctionTable* gl = nullptr;
    GL::RenderParams params;
};

// All three uniforms feed oTexCoord0, which the fragment text below reads. A linker may drop a
// uniform that has no effect, and the tests that look these up by name would then fail.
const char* const uvVertexText =
    "uniform vec2 EyeToSourceUVScale;\n"
    "uniform vec2 EyeToSourceUVOffset;\n"
    "uniform mat4 EyeRotationStart;\n"
    "_VS_IN vec2 Position;\n"
    "_VS_OUT vec2 oTexCoord0;\n"
    "void main() {\n"
    "  vec4 p = EyeRotationStart * vec4(Position, 0.0, 1.0);\n"
    "  oTexCoord0 = p.xy * EyeToSourceUVScale + EyeToSourceUVOffset;\n"
    "  gl_Position = vec4(Position, 0.5, 1.0);\n"
    "}\n";

// Texture1 is left out on purpose to leave a gap in the sampler numbers. Both declared samplers
// contribute to the colour, so neither can be dropped as unused.
const char* const twoSamplerFragmentText =
    "uniform sampler2D Texture0;\n"
    "uniform sampler2D Texture2;\n"
    "_FS_IN vec2 oTexCoord0;\n"
    "_FRAGCOLOR_DECLARATION\n"
    "void main() { _FRAGCOLOR = _TEXTURE(Texture0, oTexCoord0) + _TEXTURE(Texture2, oTexCoord0); }\n";

GLint textureParameter(GLuint name, GLenum parameter)
{
    // Parameters are read from the bound texture, so this replaces the binding on the active unit
    // and does not restore it.
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

}  // namespace

TEST_F(GLResourcesTest, TexturesOwnOnlyWhatTheyCreated)
{
    GLuint applicationTexture = 0;
    glGenTextures(1, &applicationTexture);
    glBindTexture(GL_TEXTURE_2D, applicationTexture);

    {
        // With a width of 0 the constructor creates no GL texture, so the name stays 0 until
        // wrapName() supplies one.
        Ptr<GL::Texture> empty = Ptr<GL::Texture>::adopt(new GL::Texture(&params, 0, 16));
        EXPECT_EQ(empty->name(), 0u);
        empty->wrapName(applicationTexture, 64, 32);
        EXPECT_TRUE(empty->isUserAllocated());
        EXPECT_EQ(empty->width(), 64);
        EXPECT_EQ(empty->height(), 32);
    }
    EXPECT_TRUE(glIsTexture(applicationTexture)) << "a wrapper deleted the application's texture";

    Ptr<GL::Texture> owned = Ptr<GL::Texture>::adopt(new GL::Texture(&params, 8, 8));
    const GLuint ownName = owned->name();
    ASSERT_NE(ownName, 0u);
    // glIsTexture is true only for a name that has been bound at least once, so the texture is
    // bound before it is asked about.
    owned->set(0);
    EXPECT_TRUE(glIsTexture(ownName));
    // Wrapping normally deletes the texture's own name first. Doing so here would leave the object
    // holding a name that it had just deleted.
    owned->wrapName(ownName, 8, 8);  // the same name: kept
    EXPECT_TRUE(glIsTexture(ownName));

    Ptr<GL::Texture> other = Ptr<GL::Texture>::adopt(new GL::Texture(&params, 8, 8));
    const GLuint otherName = other->name();
    other->set(0);
    // Replacing an owned name with a foreign one also ends the ownership: otherName is deleted at
    // once, and clearing the object afterwards must leave the application's texture alive.
    other->wrapName(applicationTexture, 4, 4);  // its own name goes first
    EXPECT_FALSE(glIsTexture(otherName));
    other.clear();
    EXPECT_TRUE(glIsTexture(applicationTexture));
    glDeleteTextures(1, &applicationTexture);
}

TEST_F(GLResourcesTest, SampleModesSetFilterAndAddressing)
{
    Ptr<GL::Texture> texture = Ptr<GL::Texture>::adopt(new GL::Texture(&params, 4, 4));
    texture->setSampleMode(GL::SampleLinear | GL::SampleClamp);  // 4
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // 8 selects border addressing and, like the 4 above, still means linear filtering.
    texture->setSampleMode(8);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    texture->setSampleMode(GL::SampleNearest | GL::SampleRepeat);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_WRAP_T), GL_REPEAT);
    // 15 matches no known filter and no known addressing, so the nearest and repeat settings of
    // the previous call must still be in place.
    texture->setSampleMode(15);  // leaves both
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(texture->name(), GL_TEXTURE_WRAP_T), GL_REPEAT);
}

TEST_F(GLResourcesTest, BuffersFillMapAndChooseTheirTarget)
{
    Ptr<GL::Buffer> vertices = Ptr<GL::Buffer>::adopt(new GL::Buffer(&params));
    EXPECT_EQ(vertices->size(), 0u);
    const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // The 1 selects the vertex target, and the 2 used further down selects the index target.
    ASSERT_TRUE(vertices->data(1 | 0x100, values, sizeof values));
    EXPECT_EQ(vertices->target(), static_cast<GLenum>(GL_ARRAY_BUFFER));
    EXPECT_EQ(vertices->size(), sizeof values);

    Ptr<GL::Buffer> quad = Ptr<GL::Buffer>::adopt(new GL::Buffer(&params));
    // A null source reserves the 16 bytes, room for four floats, without filling them. The content
    // arrives through the mapping below.
    quad->data(1, nullptr, 16);
    float* mapped = static_cast<float*>(quad->map(0, 16, 0));
    ASSERT_NE(mapped, nullptr);
    std::memcpy(mapped, values, sizeof values);
    // The buffer must be unmapped before it is read back, because GL refuses glGetBufferSubData on
    // an ordinary mapped buffer. A true result also says that the written data survived.
    EXPECT_TRUE(quad->unmap());
    float readBack[4] = {};
    gl->glBindBuffer(GL_ARRAY_BUFFER, quad->name());
    gl->glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof readBack, readBack);
    EXPECT_FLOAT_EQ(readBack[3], 4.0f);

    Ptr<GL::Buffer> indices = Ptr<GL::Buffer>::adopt(new GL::Buffer(&params));
    const unsigned short triangle[3] = {0, 1, 2};
    indices->data(2 | 0x100, triangle, sizeof triangle);
    EXPECT_EQ(indices->target(), static_cast<GLenum>(GL_ELEMENT_ARRAY_BUFFER));
    // Saved first, because clear() drops the last reference and the object can no longer be asked
    // for its name.
    const GLuint name = indices->name();
    indices.clear();
    EXPECT_FALSE(gl->glIsBuffer(name));
}

TEST_F(GLResourcesTest, LinkedSetsListUniformsAndBindSamplersInOrder)
{
    bool linked = false;
    Ptr<GL::ShaderSet> set = linkedSet(uvVertexText, twoSamplerFragmentText, &linked);
    ASSERT_TRUE(linked);

    // Zero stands for not found, so a uniform missing from the list fails the type checks after
    // the loop.
    int scaleType = 0, rotationType = 0;
    bool samplerListed = false;
    for (int i = 0; i < set->uniforms().size(); ++i)
    {
        const GL::ShaderSet::UniformInfo& info = set->uniforms()[i];
        if (std::strcmp(info.name, "EyeToSourceUVScale") == 0)
            scaleType = info.type;
        if (std::strcmp(info.name, "EyeRotationStart") == 0)
            rotationType = info.type;
        // Comparing seven characters catches both Texture0 and Texture2. Samplers must stay out of
        // this list, as they are reached through samplerLocation().
        if (std::strncmp(info.name, "Texture", 7) == 0)
            samplerListed = true;
    }
    // The type codes seen here equal the number of floats: 2 for a vec2 and 16 for a mat4.
    EXPECT_EQ(scaleType, 2);
    EXPECT_EQ(rotationType, 16);
    EXPECT_FALSE(samplerListed);
    // Texture0 reads unit 0; the search stops at the missing Texture1, so Texture2 is not bound.
    EXPECT_GE(set->samplerLocation(0), 0);
    EXPECT_LT(set->samplerLocation(1), 0);
    EXPECT_LT(set->samplerLocation(2), 0);

    const float offset[2] = {0.25f, 0.75f};
    // The value is read back from the program with no draw or set() in between, so setUniform()
    // has to upload it at once rather than keep it for later.
    EXPECT_TRUE(set->setUniform("EyeToSourceUVOffset", 2, offset));
    GLfloat uploaded[2] = {};
    gl->glGetUniformfv(set->program(), gl->glGetUniformLocation(set->program(), "EyeToSourceUVOffset"), uploaded);
    EXPECT_FLOAT_EQ(uploaded[0], 0.25f);
    EXPECT_FLOAT_EQ(uploaded[1], 0.75f);
    EXPECT_FALSE(set->setUniform("NotAUniform", 2, offset));

    // A row-major matrix reaches the program as that matrix (M * v in GLSL is the CPU
    // reference's row-major product), not its transpose.
    float rowMajor[16];
    // Sixteen different values make a swapped row and column visible. For row 0, column 1 the
    // program must return 1 at matrix[4]; a transposed upload would return 4.
    for (int i = 0; i < 16; ++i)
        rowMajor[i] = static_cast<float>(i);
    EXPECT_TRUE(set->setUniform4x4f("EyeRotationStart", rowMajor));
    GLfloat matrix[16] = {};
    gl->glGetUniformfv(set->program(), gl->glGetUniformLocation(set->program(), "EyeRotationStart"), matrix);
    // glGetUniformfv returns column-major: column c, row r at 4c + r.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(matrix[4 * c + r], rowMajor[4 * r + c]) << r << "," << c;
}

TEST_F(GLResourcesTest, BothVersionHeadersCompile)
{
    // Uses the header's macros for both colour outputs, for gl_FragCoord and for the texture
    // lookup. texelFetch is used only where the header defines _TEXELFETCHDECL, so one body can
    // serve both headers.
    const char* const fragmentBody =
        "uniform sampler2D Texture0;\n"
        "_GLFRAGCOORD_DECLARATION\n"
        "_MRTFRAGCOLOR0_DECLARATION\n"
        "_MRTFRAGCOLOR1_DECLARATION\n"
        "#ifdef _TEXELFETCHDECL\n"
        "_TEXELFETCHDECL\n"
        "#endif\n"
        "void main() {\n"
        "  _MRTFRAGCOLOR0 = _TEXTURELOD(Texture0, vec2(0.5), 0.0);\n"
        "#ifdef _TEXELFETCHDECL\n"
        "  _MRTFRAGCOLOR1 = texelFetch(Texture0, ivec2(gl_FragCoord.xy), 0);\n"
        "#else\n"
        "  _MRTFRAGCOLOR1 = _MRTFRAGCOLOR0;\n"
        "#endif\n"
        "}\n";
    // Both headers are compiled on the same context whatever its version, so the one that
    // versionHeaderFor() would not choose here is covered as well.
    for (const char* header : {GL::glsl110Header, GL::glsl150Header})
    {
        String text = String(header) + fragmentBody;
        GL::FragmentShader fragment(&params, text.toCStr(), text.size(), nullptr, 0);
        GLint compiled = 0;
        gl->glGetShaderiv(fragment.name(), GL_COMPILE_STATUS, &compiled);
        EXPECT_TRUE(compiled) << header;
    }
    // The two values sit on either side of the switch: GLSL 1.50 arrived with GL 3.2, so 301 still
    // takes the older header and 302 is the first to take the newer one.
    EXPECT_EQ(GL::versionHeaderFor(301), GL::glsl110Header);
    EXPECT_EQ(GL::versionHeaderFor(302), GL::glsl150Header);
}

TEST_F(GLResourcesTest, ShaderUniformBlocksFollowTheirDescription)
{
    // The last two numbers are byte offset and byte size. PositionOffset takes bytes 0 to 7 and
    // Scale bytes 8 to 15, which gives the block of 16 bytes expected below.
    static const UniformDescription description[] = {{"PositionOffset", 0, 0, 8}, {"Scale", 0, 8, 8}};
    String text = String(GL::versionHeaderFor(gl->version)) + uvVertexText;
    Ptr<GL::Shader> vertex =
        Ptr<GL::Shader>::adopt(new GL::VertexShader(&params, text.toCStr(), text.size(), description, 2));
    const float scale[2] = {0.5f, 0.25f};
    EXPECT_TRUE(vertex->setUniform("Scale", 2, scale));
    // Names are compared with case, so "scale" does not find "Scale" and the call reports failure.
    EXPECT_FALSE(vertex->setUniform("scale", 2, scale));
    const UniformBlock& block = static_cast<GL::ShaderBase*>(vertex.get())->uniformBlock();
    ASSERT_EQ(block.size(), 16u);
    float stored[4];
    std::memcpy(stored, block.data(), sizeof stored);
    // PositionOffset was never set, so its bytes must still be zero. Scale starts at byte 8, and 8
    // / 4 = 2 makes stored[2] its first float.
    EXPECT_FLOAT_EQ(stored[0], 0.0f);
    EXPECT_FLOAT_EQ(stored[2], 0.5f);
    EXPECT_FLOAT_EQ(stored[3], 0.25f);

    // A plain Shader has no uniform description to look the name up in, so the call must return
    // false.
    GL::Shader plain(0);
    EXPECT_FALSE(plain.setUniform("Scale", 2, scale));
}

TEST_F(GLResourcesTest, FillsBindTheirTexturesOnTheirUnits)
{
    Ptr<GL::ShaderSet> set = linkedSet(uvVertexText, twoSamplerFragmentText);
    Ptr<GL::ShaderFill> fill = Ptr<GL::ShaderFill>::adopt(new GL::ShaderFill(set.get()));
    Ptr<GL::Texture> first = Ptr<GL::Texture>::adopt(new GL::Texture(&params, 4, 4));
    Ptr<GL::Texture> second = Ptr<GL::Texture>::adopt(new GL::Texture(&params, 4, 4));
    // Slots 0 and 3 are filled and those between stay empty, so set() has to use the slot number
    // as the texture unit and must not stop at the first gap.
    fill->setTexture(0, first.get());
    fill->setTexture(3, second.get());
    fill->setTexture(8, second.get());  // ignored
    // One reference is the local Ptr and the other is slot 3. Had slot 8 been accepted, the count
    // would be 3.
    EXPECT_EQ(second->referenceCount(), 2);
    fill->set();

    GLint program = 0, bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(static_cast<GLuint>(program), set->program());
    // GL_TEXTURE_BINDING_2D reports only the active unit, so each unit is selected before its
    // binding is read. Ending on unit 0 also restores GL's default.
    gl->glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), second->name());
    gl->glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), first->name());
    // Setting null empties the slot and gives its reference back, which takes the count from 2 to
    // 1.
    fill->setTexture(3, nullptr);
    EXPECT_EQ(second->referenceCount(), 1);
}

TEST_F(GLResourcesTest, ContextHandlesShareObjectsAndRestoreTheCaller)
{
    GLContextHandle caller;
    // Takes over the context that is already current without owning it, so the offscreen fixture
    // stays responsible for destroying it.
    caller.takeCurrent();
    EXPECT_TRUE(caller.isInitialised());
    EXPECT_FALSE(caller.isOwner());
    EXPECT_EQ(caller.renderingContext(), offscreen.context);

    GLContextHandle own;
    // Makes a second context that shares objects with the caller's. Unlike the handle above, this
    // one owns its context.
    own.createShared(caller);
    ASSERT_TRUE(own.isOwner());
    ASSERT_NE(own.renderingContext(), EGL_NO_CONTEXT);
    ASSERT_NE(own.renderingContext(), offscreen.context);

    GLuint shared = 0;
    glGenTextures(1, &shared);
    // Binding turns the generated name into a real texture. Without it glIsTexture would be false
    // in the other context even if sharing worked.
    glBindTexture(GL_TEXTURE_2D, shared);
    own.makeCurrent();
    EXPECT_EQ(eglGetCurrentContext(), own.renderingContext());
    EXPECT_TRUE(glIsTexture(shared)) << "the private context does not share the caller's objects";
    caller.makeCurrent();
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context);

    // The caller's context is current at this point, so destroying the private one must neither
    // switch contexts nor leave none current.
    own.destroy();
    EXPECT_FALSE(own.isInitialised());
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context) << "destroying a handle changed the caller's context";

    // A handle that took no context (none was current) leaves the current one in place.
    eglMakeCurrent(offscreen.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    GLContextHandle nothing;
    nothing.takeCurrent();
    // A real context is made current again before the empty handle is used. Otherwise the check
    // below could not tell a handle that does nothing from one that releases the context.
    offscreen.makeCurrent();
    nothing.makeCurrent();
    EXPECT_EQ(eglGetCurrentContext(), offscreen.context);
    // Sharing with a handle that holds no context creates none.
    GLContextHandle fromNothing;
    fromNothing.createShared(nothing);
    EXPECT_EQ(fromNothing.renderingContext(), EGL_NO_CONTEXT);
    // Deleting needs a current context that knows the name. The offscreen one still is current,
    // since neither empty handle changed it.
    glDeleteTextures(1, &shared);
}
