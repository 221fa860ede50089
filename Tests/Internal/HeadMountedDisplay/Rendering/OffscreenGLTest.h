#pragma once
// A runtime test that draws into an offscreen GL context of the given size, with the runtime's GL
// entry table filled; it is skipped with the reason where EGL cannot be brought up.

#include "HeadMountedDisplay/Rendering/GLFunctionTable.h"

#include "../Kernel/RuntimeTestSupport.h"
#include "OffscreenGL.h"

template <int Width, int Height>
class OffscreenGLTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        SKIP_WITHOUT_EGL(offscreen);
        GLFunctionTable::ensureInitialised();
    }

    OffscreenGL offscreen{Width, Height};
};
