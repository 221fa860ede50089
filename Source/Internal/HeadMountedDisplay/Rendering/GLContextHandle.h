#pragma once
// A GL context and the surfaces it draws to, either taken from what is current on the calling
// thread (never deleted) or created to share objects with another handle's context (owned). The
// renderer and the warning display draw in a context of their own this way and always make the
// caller's context current again.

#include <EGL/egl.h>

class GLContextHandle
{
public:
    GLContextHandle() = default;
    ~GLContextHandle() { destroy(); }
    GLContextHandle(const GLContextHandle&) = delete;
    GLContextHandle& operator=(const GLContextHandle&) = delete;

    // Takes the display, surfaces and context current on this thread (possibly none).
    void takeCurrent();
    // Creates a context on from's display and surfaces that shares from's objects.
    void createShared(const GLContextHandle& from);
    // Makes the held context current with its surfaces; nothing when none is held.
    void makeCurrent() const;
    // Deletes an owned context; the handle is uninitialised afterwards.
    void destroy();

    bool isInitialised() const { return initialised; }
    bool isOwner() const { return owner; }
    int setUpCount() const { return count; }
    EGLContext renderingContext() const { return context; }
    EGLDisplay display() const { return deviceDisplay; }
    EGLSurface drawSurface() const { return deviceDrawSurface; }

private:
    void releaseFirst();

    bool initialised = false;
    bool owner = false;
    int count = 0;
    // The device context: display and surfaces.
    EGLDisplay deviceDisplay = EGL_NO_DISPLAY;
    EGLSurface deviceDrawSurface = EGL_NO_SURFACE;
    EGLSurface deviceReadSurface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};
