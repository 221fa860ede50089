/*
 * The constructor brings EGL up one step at a time and returns at the first step that fails, with
 * the reason in failure and ready still false. The destructor undoes whatever was reached, reading
 * from the EGL_NO_ values in the fields what there is to release. makeCurrent and readPixels use
 * the handles in between and need ready to be true. The macro at the end turns a false ready into
 * a skipped test.
 */
#pragma once
// An offscreen GL context for the rendering tests: Mesa's surfaceless EGL platform (no display
// server), a pbuffer of the asked size, a GL compatibility context made current on the calling
// thread. Tests skip with the reason when EGL cannot be brought up at all.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <string>
#include <vector>

class OffscreenGL
{
public:
    OffscreenGL(int width, int height) : width(width), height(height)
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
        {
            failure = "eglGetPlatformDisplayEXT is missing";
            return;
        }
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        {
            failure = "EGL (surfaceless Mesa) cannot be initialised";
            // The destructor returns early on this value, so a display that was not initialised is
            // never terminated.
            display = EGL_NO_DISPLAY;
            return;
        }
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                           EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                           EGL_NONE};
        EGLint found = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as
        // well.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found < 1)
        {
            failure = "no EGL configuration with a pbuffer and GL";
            return;
        }
        // A context is created for the API bound to the thread, which is OpenGL ES until told
        // otherwise, so this must come before eglCreateContext.
        eglBindAPI(EGL_OPENGL_API);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        // If only one of the two was created, the destructor still frees it, since it tests each
        // handle separately.
        if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, surface, surface, context))
        {
            failure = "no GL context on an EGL pbuffer";
            return;
        }
        ready = true;
    }

    ~OffscreenGL()
    {
        if (display == EGL_NO_DISPLAY)
            return;
        // A context or surface that is still current is only marked for deletion, so both are
        // unbound before they are destroyed.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        // Everything the display holds goes with it, so a leak check at exit sees none of it.
        eglTerminate(display);
        eglReleaseThread();
    }

    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    void makeCurrent() const { eglMakeCurrent(display, surface, surface, context); }

    // Reads the pbuffer (framebuffer 0), rows bottom-up, RGBA bytes.
    std::vector<unsigned char> readPixels() const
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        // Rows must lie without padding to fit the vector: with an alignment of 8, a picture 3
        // wide would have its rows of 12 bytes padded to 16 and run past the end.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    int width, height;
    bool ready = false;
    std::string failure;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body or
// SetUp; in a helper it would leave only the helper.
#define SKIP_WITHOUT_EGL(offscreen)                                               \
    do                                                                            \
    {                                                                             \
        if (!(offscreen).ready)                                                   \
            GTEST_SKIP() << "Offscreen GL is not available: " << (offscreen).failure; \
    } while (0)
