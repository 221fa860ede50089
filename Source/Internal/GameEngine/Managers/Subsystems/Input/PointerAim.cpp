#include "GameEngine/Managers/Subsystems/Input/PointerAim.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputDeviceManager.h"
#include "Platform/Pointer.h"

#include <cstdlib>

namespace
{
// The pointer's state, read and written on the logic thread only.
struct PointerState
{
    bool on = false;
    bool failed = false;
    void* connection = nullptr;
    // The pointer's last position in the window; known is false until one was read inside.
    bool known = false;
    int x = 0;
    int y = 0;
};

PointerState& pointer()
{
    static PointerState state;
    return state;
}
}

void PointerAim::setOn(bool on)
{
    PointerState& state = pointer();
    state.on = on;
    state.known = false;
}

bool PointerAim::isOn()
{
    return pointer().on;
}

void PointerAim::close()
{
    PointerState& state = pointer();
    Platform::closePointerConnection(state.connection);
    state.connection = nullptr;
    state.known = false;
}

void PointerAim::apply(unsigned long window, MouseReading& mouse)
{
    PointerState& state = pointer();
    if (!state.on || state.failed || window == 0)
        return;
    if (!state.connection)
    {
        state.connection = Platform::openPointerConnection();
        if (!state.connection)
        {
            state.failed = true;
            logLine("Input devices: the X server cannot be asked for the pointer; the mouse aims by its motion "
                    "events alone");
            return;
        }
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Outside the window (or on another screen) the pointer does not aim; coming back in, it
    // starts afresh, without a jump.
    if (!Platform::queryPointer(state.connection, window, x, y, width, height) || x < 0 || y < 0 || x >= width ||
        y >= height)
    {
        state.known = false;
        return;
    }
    mouse.x.rel = state.known ? x - state.x : 0;
    mouse.y.rel = state.known ? y - state.y : 0;
    state.x = x;
    state.y = y;
    state.known = true;
    const int middleX = width / 2;
    const int middleY = height / 2;
    if (std::abs(x - middleX) > width / 4 || std::abs(y - middleY) > height / 4)
    {
        Platform::warpPointer(state.connection, window, middleX, middleY);
        state.x = middleX;
        state.y = middleY;
    }
}
