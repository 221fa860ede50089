#pragma once
// The showcases' debug keys, read once per render step: a key acts when it goes down, so one
// held over several frames acts once.

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"

#include <array>
#include <cstddef>

namespace SandboxKeys
{
// Calls pressed(index) for each of the OIS key codes that went down since the last read, in
// order; down keeps the keys' states between reads. Without an input manager nothing is read.
template <size_t Count, typename Pressed>
void read(const int (&codes)[Count], std::array<bool, Count>& down, Pressed pressed)
{
    InputManager* input = Singleton<InputManager>::instance;
    if (!input)
        return;
    for (size_t index = 0; index < Count; ++index)
    {
        const bool now = input->getDevices().isKeyDown(codes[index]);
        const bool wentDown = now && !down[index];
        down[index] = now;
        if (wentDown)
            pressed(index);
    }
}
}
