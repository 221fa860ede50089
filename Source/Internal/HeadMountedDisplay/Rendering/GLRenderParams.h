#pragma once
// What the GL renderer and warning display know of the application's output, shared by pointer
// with their resource objects. On this platform the window is the EGL surface drawn to and the
// device context the EGL display it belongs to.

#include <EGL/egl.h>

namespace CVR { namespace CAPI { namespace GL {

struct RenderParams
{
    EGLSurface window = EGL_NO_SURFACE;
    EGLDisplay deviceContext = EGL_NO_DISPLAY;
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int multisampleCount = 0;
};

}}}  // namespace CVR::CAPI::GL
