#pragma once
// The one process-wide table through which the runtime's GL code reaches every GL function beyond
// version 1.1, filled from the context current on the calling thread: the context's version and
// profile, the entry addresses (resolved through EGL) and the extension flags the code reads.
// The other platform's window-system entries keep their places in the table and are always null
// here: this platform's window system is EGL, which the context handle uses directly.

#include <GL/gl.h>
#include <GL/glext.h>

#ifndef PFNGLADDSWAPHINTRECTWINPROC_DEFINED
#define PFNGLADDSWAPHINTRECTWINPROC_DEFINED
// Not in the system's glext.h; one extension of the table's list.
typedef void(APIENTRYP PFNGLADDSWAPHINTRECTWINPROC)(GLint x, GLint y, GLsizei width, GLsizei height);
#endif

class GLFunctionTable
{
public:
    // Extension flags; several names can share one flag.
    enum GLExtension
    {
        AMD_debug_output,
        ARB_debug_output,
        ARB_depth_buffer_float,
        ARB_ES2_compatibility,
        ARB_framebuffer_object,  // also GL_EXT_framebuffer_object
        ARB_framebuffer_sRGB,
        ARB_texture_multisample,
        ARB_texture_non_power_of_two,
        ARB_texture_rectangle,  // also the EXT and NV forms
        ARB_timer_query,
        ARB_vertex_array_object,
        EXT_draw_buffers2,
        EXT_texture_compression_s3tc,
        EXT_texture_filter_anisotropic,
        KHR_debug,
        WIN_swap_hint,
        GLExtensionCount
    };
    static constexpr int windowSystemEntryCount = 57;
    static constexpr int windowSystemExtensionCount = 23;
    static constexpr int glEntryCount = 347;

    // Looks an entry up by name; the table's loader is EGL's by default.
    using Resolver = void (*(*)(const char* name))();

    GLFunctionTable();

    static GLFunctionTable* current();
    static void makeCurrent(GLFunctionTable* table);
    // Initialises the process's table from the current context when it has no version yet, and
    // makes it the current table then.
    static void ensureInitialised();

    bool isInitialised() const { return majorVersion != 0; }
    // Fills the table from the context current on this thread; what is already filled stays.
    void initialise();

    // The steps of initialise, open for tests with a resolver of their own.
    void loadEntries(Resolver resolve);
    void detectVersion();
    void detectExtensions();

    // Parses a GL_VERSION text: "4.5.0 Mesa" or "OpenGL ES 3.0 ...". False when two numbers
    // cannot be read.
    static bool parseVersionText(const char* text, int& major, int& minor, bool& embedded);
    // Sets the flag of every extension named in a space-separated list.
    void matchExtensionList(const char* list);
    // Sets the flag of the one extension of exactly this name.
    void matchExtensionName(const char* name);

    bool hasExtension(GLExtension extension) const { return glExtensionFlags[extension]; }
    void* windowSystemEntry(int index) const;
    static const char* windowSystemEntryName(int index);
    // The address held for an entry, by its position in the table (0..346).
    void (*entryAt(int index) const)();

    int majorVersion = 0;
    int minorVersion = 0;
    int version = 0;
    bool isEmbedded = false;
    bool isCoreProfile = false;
    bool wglLoaded = false;

#define GL_TABLE_ENTRY(name, type) type name = nullptr;
#include "HeadMountedDisplay/Rendering/GLFunctionTableEntries.inc"
#undef GL_TABLE_ENTRY

    void (*wglEntries[windowSystemEntryCount])() = {};
    bool glExtensionFlags[GLExtensionCount] = {};
    bool wglExtensionFlags[windowSystemExtensionCount] = {};
};
