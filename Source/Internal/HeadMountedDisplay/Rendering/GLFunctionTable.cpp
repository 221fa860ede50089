/*
 * Fills a table of GL entry points, version facts and extension flags from the context current on
 * the calling thread. Initialising runs in a fixed order: the version first, then the entry
 * addresses, then the extensions, which need both the version and a loaded glGetStringi. A single
 * pointer names the table in use; it starts at the first table constructed and can be redirected.
 * A nonzero major version marks a table as filled, so a context must be current before the first
 * initialisation.
 */
#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

#include "HeadMountedDisplay/Kernel/Log.h"

#include <EGL/egl.h>

#include <cstdio>
#include <cstring>

namespace {

GLFunctionTable processTable;
// Does not own the table it points to. Its null is a constant initialiser, set before any
// constructor runs, so the pointer that processTable's constructor stores here is not wiped
// afterwards.
GLFunctionTable* currentTable = nullptr;

// Built from the include list, so a name's index is its position there. A list longer than
// windowSystemEntryCount fails to compile, while a shorter one would leave null names at the end.
const char* const windowSystemNames[GLFunctionTable::windowSystemEntryCount] = {
#define WINDOW_SYSTEM_ENTRY(name) #name,
#include "HeadMountedDisplay/Rendering/GLWindowSystemEntries.inc"
#undef WINDOW_SYSTEM_ENTRY
};

struct ExtensionName
{
    const char* name;
    GLFunctionTable::GLExtension flag;
};

const ExtensionName glExtensionNames[] = {
    {"GL_AMD_debug_output", GLFunctionTable::AMD_debug_output},
    {"GL_ARB_debug_output", GLFunctionTable::ARB_debug_output},
    {"GL_ARB_depth_buffer_float", GLFunctionTable::ARB_depth_buffer_float},
    {"GL_ARB_ES2_compatibility", GLFunctionTable::ARB_ES2_compatibility},
    {"GL_ARB_framebuffer_object", GLFunctionTable::ARB_framebuffer_object},
    {"GL_EXT_framebuffer_object", GLFunctionTable::ARB_framebuffer_object},
    {"GL_ARB_framebuffer_sRGB", GLFunctionTable::ARB_framebuffer_sRGB},
    {"GL_ARB_texture_multisample", GLFunctionTable::ARB_texture_multisample},
    {"GL_ARB_texture_non_power_of_two", GLFunctionTable::ARB_texture_non_power_of_two},
    {"GL_ARB_texture_rectangle", GLFunctionTable::ARB_texture_rectangle},
    {"GL_EXT_texture_rectangle", GLFunctionTable::ARB_texture_rectangle},
    {"GL_NV_texture_rectangle", GLFunctionTable::ARB_texture_rectangle},
    {"GL_ARB_timer_query", GLFunctionTable::ARB_timer_query},
    {"GL_ARB_vertex_array_object", GLFunctionTable::ARB_vertex_array_object},
    {"GL_EXT_draw_buffers2", GLFunctionTable::EXT_draw_buffers2},
    {"GL_EXT_texture_compression_s3tc", GLFunctionTable::EXT_texture_compression_s3tc},
    {"GL_EXT_texture_filter_anisotropic", GLFunctionTable::EXT_texture_filter_anisotropic},
    {"GL_KHR_debug", GLFunctionTable::KHR_debug},
    {"GL_WIN_swap_hint", GLFunctionTable::WIN_swap_hint},
};

void (*resolveThroughEgl(const char* name))()
{
    return eglGetProcAddress(name);
}

// Keeps an entry that already has an address, so loading again only fills the gaps.
template <typename Entry>
void load(Entry& entry, GLFunctionTable::Resolver resolve, const char* name)
{
    if (!entry)
        entry = reinterpret_cast<Entry>(resolve(name));
}

// Overwrites whatever is there, unlike load, and leaves null if the resolver finds nothing.
template <typename Entry>
void loadTwin(Entry& entry, GLFunctionTable::Resolver resolve, const char* name)
{
    entry = reinterpret_cast<Entry>(resolve(name));
}

}  // namespace

GLFunctionTable::GLFunctionTable()
{
    if (!currentTable)
        currentTable = this;
}

GLFunctionTable* GLFunctionTable::current()
{
    return currentTable;
}

void GLFunctionTable::makeCurrent(GLFunctionTable* table)
{
    currentTable = table;
}

void GLFunctionTable::ensureInitialised()
{
    // When the process table is already filled this returns without touching the current pointer,
    // so a table chosen through makeCurrent stays in use.
    if (processTable.isInitialised())
        return;
    makeCurrent(&processTable);
    processTable.initialise();
}

void GLFunctionTable::initialise()
{
    if (!wglLoaded)
    {
        // The window-system entries and their extensions stay empty: this platform's window
        // system is EGL, reached directly by the context handle.
        wglLoaded = true;
    }
    // If no version could be read, the major version stays 0 and the next call tries again.
    if (majorVersion == 0)
    {
        detectVersion();
        loadEntries(resolveThroughEgl);
        detectExtensions();
    }
}

void GLFunctionTable::loadEntries(Resolver resolve)
{
// Each line of the list becomes one load call, with the member's own name as the text to look up.
#define GL_TABLE_ENTRY(name, type) load(name, resolve, #name);
#include "HeadMountedDisplay/Rendering/GLFunctionTableEntries.inc"
#undef GL_TABLE_ENTRY
    // glBindFramebuffer stands for the whole framebuffer group: without it, every entry of the
    // group is replaced by its EXT form, so that core and EXT functions are not mixed.
    if (!glBindFramebuffer)
    {
        loadTwin(glBindFramebuffer, resolve, "glBindFramebufferEXT");
        loadTwin(glBindRenderbuffer, resolve, "glBindRenderbufferEXT");
        loadTwin(glCheckFramebufferStatus, resolve, "glCheckFramebufferStatusEXT");
        loadTwin(glDeleteFramebuffers, resolve, "glDeleteFramebuffersEXT");
        loadTwin(glDeleteRenderbuffers, resolve, "glDeleteRenderbuffersEXT");
        loadTwin(glFramebufferRenderbuffer, resolve, "glFramebufferRenderbufferEXT");
        loadTwin(glFramebufferTexture1D, resolve, "glFramebufferTexture1DEXT");
        loadTwin(glFramebufferTexture2D, resolve, "glFramebufferTexture2DEXT");
        loadTwin(glFramebufferTexture3D, resolve, "glFramebufferTexture3DEXT");
        loadTwin(glGenFramebuffers, resolve, "glGenFramebuffersEXT");
        loadTwin(glGenRenderbuffers, resolve, "glGenRenderbuffersEXT");
        loadTwin(glGenerateMipmap, resolve, "glGenerateMipmapEXT");
        loadTwin(glGetFramebufferAttachmentParameteriv, resolve, "glGetFramebufferAttachmentParameterivEXT");
        loadTwin(glGetRenderbufferParameteriv, resolve, "glGetRenderbufferParameterivEXT");
        loadTwin(glIsFramebuffer, resolve, "glIsFramebufferEXT");
        loadTwin(glIsRenderbuffer, resolve, "glIsRenderbufferEXT");
        loadTwin(glRenderbufferStorage, resolve, "glRenderbufferStorageEXT");
    }
}

bool GLFunctionTable::parseVersionText(const char* text, int& major, int& minor, bool& embedded)
{
    embedded = std::strstr(text, "OpenGL ES") != nullptr;
    int parsed;
    // The scan set in the second format must match at least one character, so it would fail on
    // "4.5.0 Mesa", which starts with a digit. "OpenGL ES 3.0" takes the second path, skips to the
    // 3 and gives 3 and 0. The skipped text does not count towards the result of 2.
    if (text[0] >= '0' && text[0] <= '9')
        parsed = std::sscanf(text, "%d.%d", &major, &minor);
    else
        parsed = std::sscanf(text, "%*[^0-9]%d.%d", &major, &minor);
    return parsed == 2;
}

void GLFunctionTable::detectVersion()
{
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    bool parsed = false;
    if (text)
        parsed = parseVersionText(text, major, minor, isEmbedded);
    else
        CVR::logText("Warning: GL_VERSION was NULL\n");
    if (!parsed)
    {
        // A failed parse may have stored the major number alone, so both are cleared before asking
        // the context. They stay 0 if the queries write nothing.
        major = minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    majorVersion = major;
    minorVersion = minor;
    // Two digits are kept for the minor number: 4.5 becomes 405 and 3.2 becomes 302, the first
    // version with context profiles.
    version = major * 100 + minor;
    isCoreProfile = false;
    if (version >= 302)
    {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        isCoreProfile = mask == GL_CONTEXT_CORE_PROFILE_BIT;
    }
}

void GLFunctionTable::detectExtensions()
{
    // Before version 3 the names come as one string. From 3 on they are read one by one, since
    // core profiles no longer accept GL_EXTENSIONS in glGetString.
    if (majorVersion < 3)
    {
        const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (list && *list)
            matchExtensionList(list);
        return;
    }
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    if (glGetError() != GL_NO_ERROR || !glGetStringi)
        return;
    for (GLint i = 0; i < count; ++i)
    {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (!name)
            break;
        matchExtensionName(name);
    }
}

void GLFunctionTable::matchExtensionName(const char* name)
{
    // The search runs through the whole table and compares full names, so a longer name that
    // merely begins with a listed one does not match. Flags are only ever set here, not cleared.
    for (const ExtensionName& entry : glExtensionNames)
        if (std::strcmp(entry.name, name) == 0)
            glExtensionFlags[entry.flag] = true;
}

void GLFunctionTable::matchExtensionList(const char* list)
{
    const char* p = list;
    while (*p)
    {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
            ++p;
        const char* tokenStart = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        const size_t length = static_cast<size_t>(p - tokenStart);
        // The limit of 63 leaves room for the terminator in the 64-byte buffer; longer names are
        // skipped, and none in the table is that long. Trailing blanks produce a last token of
        // length 0, which is dropped here.
        if (length >= 1 && length <= 63)
        {
            char token[64];
            std::memcpy(token, tokenStart, length);
            token[length] = '\0';
            matchExtensionName(token);
        }
    }
}

void* GLFunctionTable::windowSystemEntry(int index) const
{
    if (index < 0 || index >= windowSystemEntryCount)
        return nullptr;
    return reinterpret_cast<void*>(wglEntries[index]);
}

const char* GLFunctionTable::windowSystemEntryName(int index)
{
    if (index < 0 || index >= windowSystemEntryCount)
        return nullptr;
    return windowSystemNames[index];
}

// The list expands to a chain of tests that counts up from 0: index 2 fails the first two and
// returns the third entry. A negative or too large index passes them all and gives null, as does
// an entry that was not resolved. Reordering the list changes the meaning of every index.
void (*GLFunctionTable::entryAt(int index) const)()
{
    int position = 0;
#define GL_TABLE_ENTRY(name, type) \
    if (position++ == index)       \
        return reinterpret_cast<void (*)()>(name);
#include "HeadMountedDisplay/Rendering/GLFunctionTableEntries.inc"
#undef GL_TABLE_ENTRY
    return nullptr;
}
