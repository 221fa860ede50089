/*
 * Checks the table of GL entry points at two levels. The first three tests need no GL context:
 * they feed version texts, extension lists and a fake resolver straight into the parsing and
 * loading steps. The last test makes an offscreen EGL context and fills a table from it, so the
 * context has to exist before initialise() runs. It then checks version, extension flags and
 * entries together, and ends with the shared table behind current().
 */
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Serves only as a recognisable address that the tests compare with table entries. It is never
// called, so its signature need not match the real functions.
void extensionEntry() {}

// A driver with only the EXT framebuffer functions: everything ending in "EXT" resolves.
void (*extensionOnlyResolver(const char* name))()
{
    const size_t length = std::strlen(name);
    // The length test comes first, so the pointer never starts before the text, and a bare "EXT"
    // is refused too. "glBindFramebufferEXT" resolves to extensionEntry, while "glBindBuffer"
    // gives null.
    return length > 3 && std::strcmp(name + length - 3, "EXT") == 0 ? extensionEntry : nullptr;
}

}  // namespace

TEST(GLFunctionTableTest, VersionTexts)
{
    struct Case
    {
        const char* text;
        bool parsed;
        int major, minor;
        bool embedded;
    };
    const Case cases[] = {
        {"4.5.0 NVIDIA 531.41", true, 4, 5, false},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5, false},
        {"OpenGL ES 3.0 Mesa 22.3.6", true, 3, 0, true},
        {"2.1", true, 2, 1, false},
        {"no numbers here", false, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // Reset for each case, so a result left over from the previous text cannot satisfy the
        // checks. For a failed parse major and minor are not compared, but embedded must still be
        // false.
        int major = 0, minor = 0;
        bool embedded = false;
        EXPECT_EQ(GLFunctionTable::parseVersionText(c.text, major, minor, embedded), c.parsed) << c.text;
        if (c.parsed)
        {
            EXPECT_EQ(major, c.major) << c.text;
            EXPECT_EQ(minor, c.minor) << c.text;
        }
        EXPECT_EQ(embedded, c.embedded) << c.text;
    }
}

TEST(GLFunctionTableTest, ExtensionListsMatchWholeNamesOnly)
{
    GLFunctionTable table;
    // An overlong token in the middle of the list: the name after it, GL_EXT_draw_buffers2, must
    // still be found, so the scan has to resume at the next separator.
    const std::string longToken(64, 'G');
    const std::string list = "GL_ARB_vertex_array_objectX  GL_EXT_framebuffer_object\tGL_NV_texture_rectangle " +
                             longToken + " GL_EXT_draw_buffers2";
    table.matchExtensionList(list.c_str());
    // The list holds this name only with an extra X at the end, so a prefix comparison would
    // wrongly set the flag.
    EXPECT_FALSE(table.hasExtension(GLFunctionTable::ARB_vertex_array_object));
    // The list has the EXT spelling only, and the tab after it must end the token. Older EXT and
    // NV names set the ARB flag, here and for the texture rectangle below.
    EXPECT_TRUE(table.hasExtension(GLFunctionTable::ARB_framebuffer_object));
    EXPECT_TRUE(table.hasExtension(GLFunctionTable::ARB_texture_rectangle));
    EXPECT_TRUE(table.hasExtension(GLFunctionTable::EXT_draw_buffers2));
    EXPECT_FALSE(table.hasExtension(GLFunctionTable::KHR_debug));

    // A 64-character token that would be a name when cut at 63 is ignored whole.
    GLFunctionTable other;
    // "GL_KHR_debug" has 12 characters, and 12 + 52 underscores make exactly 64.
    const std::string padded = std::string("GL_KHR_debug") + std::string(52, '_');
    ASSERT_EQ(padded.size(), 64u);
    other.matchExtensionList(padded.c_str());
    EXPECT_FALSE(other.hasExtension(GLFunctionTable::KHR_debug));
    // An empty list and one of separators only must both come to an end without setting a flag.
    other.matchExtensionList("");
    other.matchExtensionList("   ");
    EXPECT_FALSE(other.hasExtension(GLFunctionTable::KHR_debug));
}

TEST(GLFunctionTableTest, FramebufferEntriesFallBackToTheirExtensionTwins)
{
    GLFunctionTable table;
    table.loadEntries(extensionOnlyResolver);
    // The entries have different function types, so each is cast to the resolver's plain type
    // before it is compared.
    EXPECT_EQ(reinterpret_cast<void (*)()>(table.glBindFramebuffer), extensionEntry);
    EXPECT_EQ(reinterpret_cast<void (*)()>(table.glGenerateMipmap), extensionEntry);
    EXPECT_EQ(reinterpret_cast<void (*)()>(table.glRenderbufferStorage), extensionEntry);
    // These have no twin.
    EXPECT_EQ(table.glBlitFramebuffer, nullptr);
    EXPECT_EQ(table.glFramebufferTextureLayer, nullptr);
    EXPECT_EQ(table.glRenderbufferStorageMultisample, nullptr);
    // Entries of other names stay empty.
    EXPECT_EQ(table.glBindBuffer, nullptr);
    // This name already ends in "EXT", so the resolver answers it directly and no fallback is
    // involved.
    EXPECT_EQ(reinterpret_cast<void (*)()>(table.glColorMaskIndexedEXT), extensionEntry);
}

TEST(GLFunctionTableTest, FillsFromTheCurrentContextThroughEgl)
{
    OffscreenGL offscreen(16, 16);
    SKIP_WITHOUT_EGL(offscreen);

    GLFunctionTable table;
    EXPECT_FALSE(table.isInitialised());
    table.initialise();
    ASSERT_TRUE(table.isInitialised());
    // Major and minor are packed into one number: 4.5 becomes 4 * 100 + 5 = 405. The bound of 302
    // below therefore means at least version 3.2.
    EXPECT_EQ(table.version, table.majorVersion * 100 + table.minorVersion);
    EXPECT_GE(table.version, 302);
    EXPECT_FALSE(table.isEmbedded);
    EXPECT_FALSE(table.isCoreProfile);  // Mesa's default EGL GL context is a compatibility one
    // Set even though the window-system entries checked below are all null, so it must not be read
    // as a sign that those can be called.
    EXPECT_TRUE(table.wglLoaded);

    // The entries the runtime's GL code calls are there; the list has its full length.
    EXPECT_NE(table.glBindFramebuffer, nullptr);
    EXPECT_NE(table.glCreateProgram, nullptr);
    EXPECT_NE(table.glGetStringi, nullptr);
    EXPECT_NE(table.glDrawBuffers, nullptr);
    EXPECT_NE(table.glBindVertexArray, nullptr);
    EXPECT_NE(table.entryAt(0), nullptr);                              // glCopyTexSubImage3D
    // The valid indices are 0 to glEntryCount - 1. The count itself must yield null rather than
    // read beyond the entries.
    EXPECT_EQ(table.entryAt(GLFunctionTable::glEntryCount), nullptr);  // past the end
    EXPECT_EQ(table.entryAt(GLFunctionTable::glEntryCount - 1),
              reinterpret_cast<void (*)()>(table.glAddSwapHintRectWIN));

    // The other platform's 57 window-system entries are all null here.
    for (int i = 0; i < GLFunctionTable::windowSystemEntryCount; ++i)
        EXPECT_EQ(table.windowSystemEntry(i), nullptr) << GLFunctionTable::windowSystemEntryName(i);
    EXPECT_STREQ(GLFunctionTable::windowSystemEntryName(0), "wglCreateBufferRegionARB");
    EXPECT_STREQ(GLFunctionTable::windowSystemEntryName(56), "wglDXUnregisterObjectNV");
    for (bool flag : table.wglExtensionFlags)
        EXPECT_FALSE(flag);

    // The list came through glGetStringi: llvmpipe has vertex array objects and framebuffers.
    EXPECT_TRUE(table.hasExtension(GLFunctionTable::ARB_vertex_array_object));
    EXPECT_TRUE(table.hasExtension(GLFunctionTable::ARB_framebuffer_object));

    // Filling again keeps what is there.
    const int version = table.version;
    table.initialise();
    EXPECT_EQ(table.version, version);

    // Runs while the offscreen context is still current. Afterwards current() must hand out a
    // filled table, separate from the local one above.
    GLFunctionTable::ensureInitialised();
    ASSERT_NE(GLFunctionTable::current(), nullptr);
    EXPECT_TRUE(GLFunctionTable::current()->isInitialised());
}
