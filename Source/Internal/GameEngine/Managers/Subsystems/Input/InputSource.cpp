/*
 * Decides whether one physical input counts as pressed when a new binding is captured. The device
 * number selects the keyboard, mouse or joystick reading, and testJoystick compares a joystick's
 * button, POV, axis or slider with the source's mode. Each call also updates the source's held
 * mark and, for a mouse axis, its summed motion, so that answer depends on earlier calls.
 */
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"

#include "GameEngine/Managers/Subsystems/Input/InputDeviceManager.h"

namespace
{
bool testJoystick(const InputSource& source, const JoystickReading& joystick)
{
    const int i = source.index;
    switch (source.kind)
    {
    case InputSource::buttonKind:
        return i >= 0 && i < static_cast<int>(joystick.buttons.size()) && joystick.buttons[i];
    case InputSource::povKind:
        return i >= 0 && i < static_cast<int>(joystick.povs.size()) && joystick.povs[i] == source.mode;
    case InputSource::axisKind:
    {
        if (i < 0 || i >= static_cast<int>(joystick.axes.size()))
            return false;
        // Full deflection becomes about 1, and the limit falls between 24575 (not pressed) and
        // 24576 (pressed).
        const float v = static_cast<float>(joystick.axes[i]) / 32767.0f;
        return (source.mode == 0 && v > 0.75f) || (source.mode == 1 && v < -0.75f);
    }
    case InputSource::sliderKind:
    {
        if (i < 0 || i >= static_cast<int>(joystick.sliders.size()))
            return false;
        const float x = static_cast<float>(joystick.sliders[i].first) / 32767.0f;
        const float y = static_cast<float>(joystick.sliders[i].second) / 32767.0f;
        switch (source.mode)
        {
        case 0: return x > 0.75f;
        case 1: return x < -0.75f;
        case 4: return y > 0.75f;
        case 5: return y < -0.75f;
        default: return false;
        }
    }
    default: return false;
    }
}
}

bool InputSource::testPressed(const InputDeviceManager& devices)
{
    bool answer = false;
    if (device == keyboardDevice)
    {
        answer = kind == buttonKind && devices.isKeyDown(index);
    }
    else if (device == mouseDevice)
    {
        // An absent mouse has no buttons down and no motion.
        const MouseReading* mouse = devices.getMouse();
        if (kind == buttonKind)
        {
            answer = mouse && mouse->isButtonDown(index);
        }
        else if (kind == axisKind && index >= 0 && index <= 2)
        {
            // Motion adds up over the calls: 400, 400 and 300 make 1100 and pass the limit on the
            // third call, while motion the other way takes from the sum.
            if (mouse)
                accumulatedMotion += index == 0 ? mouse->x.rel : index == 1 ? mouse->y.rel : mouse->z.rel;
            answer = (mode == 0 && accumulatedMotion > 1000) || (mode == 1 && accumulatedMotion < -1000);
        }
    }
    else if (const JoystickReading* joystick = devices.getJoystick(device))
    {
        answer = testJoystick(*this, *joystick);
    }
    // A press empties the sum, so the next one needs more than 1000 again.
    if (answer)
    {
        held = true;
        accumulatedMotion = 0;
    }
    else
    {
        held = false;
    }
    return answer;
}
