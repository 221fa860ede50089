/*
 * Holds an EGL context with its display and surfaces, and tracks whether it must be destroyed
 * here. A caller's context is recorded with takeCurrent, a second one is made from it with
 * createShared, and makeCurrent switches between the two.
 */
#include "HeadMountedDisplay/Rendering/GLContextHandle.h"

// Only an owned context is destroyed; one from takeCurrent is simply overwritten by the next
// set-up.
void GLContextHandle::releaseFirst()
{
    if (initialised && owner && context != EGL_NO_CONTEXT)
    {
        eglDestroyContext(deviceDisplay, context);
        context = EGL_NO_CONTEXT;
        initialised = false;
    }
}

void GLContextHandle::takeCurrent()
{
    releaseFirst();
    ++count;
    initialised = true;
    owner = false;
    deviceDisplay = eglGetCurrentDisplay();
    deviceDrawSurface = eglGetCurrentSurface(EGL_DRAW);
    deviceReadSurface = eglGetCurrentSurface(EGL_READ);
    context = eglGetCurrentContext();
}

void GLContextHandle::createShared(const GLContextHandle& from)
{
    releaseFirst();
    if (!from.initialised)
        return;
    // Counted and marked initialised before anything can fail. After a failure below, context
    // stays EGL_NO_CONTEXT and makeCurrent does nothing.
    ++count;
    initialised = true;
    owner = true;
    deviceDisplay = from.deviceDisplay;
    deviceDrawSurface = from.deviceDrawSurface;
    deviceReadSurface = from.deviceReadSurface;
    context = EGL_NO_CONTEXT;
    if (from.context == EGL_NO_CONTEXT || deviceDisplay == EGL_NO_DISPLAY)
        return;
    // The new context takes the configuration of the one it shares with, so that it can draw to
    // the same surfaces.
    EGLint configId = 0;
    if (!eglQueryContext(deviceDisplay, from.context, EGL_CONFIG_ID, &configId))
        return;
    const EGLint attributes[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (!eglChooseConfig(deviceDisplay, attributes, &config, 1, &found) || found < 1)
        return;
    // eglCreateContext creates for the API bound on this thread, so desktop GL is bound for the
    // call and the caller's binding put back.
    const EGLenum previousApi = eglQueryAPI();
    eglBindAPI(EGL_OPENGL_API);
    context = eglCreateContext(deviceDisplay, config, from.context, nullptr);
    eglBindAPI(previousApi);
}

void GLContextHandle::makeCurrent() const
{
    if (context != EGL_NO_CONTEXT)
        eglMakeCurrent(deviceDisplay, deviceDrawSurface, deviceReadSurface, context);
}

void GLContextHandle::destroy()
{
    if (initialised && owner && context != EGL_NO_CONTEXT)
    {
        // A context still current stays alive until it is released: let go of it first.
        if (eglGetCurrentContext() == context)
            eglMakeCurrent(deviceDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(deviceDisplay, context);
        context = EGL_NO_CONTEXT;
    }
    // Clearing the flag makes a second destroy, such as the one from the destructor, do nothing.
    initialised = false;
}
