#pragma once
// One physical input: a key, a mouse button or axis, or a joystick button, POV, axis or slider.
// Bindings carry one to name what they read; the input manager keeps a catalogue of them for
// capturing a new input while the player rebinds an action.

class InputDeviceManager;

struct InputSource
{
    enum Device { keyboardDevice = -2, mouseDevice = -1 };  // 0 and up: joystick index
    enum Kind { buttonKind = 0, povKind = 1, axisKind = 2, sliderKind = 3 };

    int device = keyboardDevice;
    int kind = buttonKind;
    int index = 0;
    int mode = -1;  // -1 for buttons; POV direction; axis mode 0..3; slider mode 0..7
    int accumulatedMotion = 0;  // capture catalogue only
    bool held = false;          // capture catalogue only

    InputSource() = default;
    InputSource(int device, int kind, int index, int mode) : device(device), kind(kind), index(index), mode(mode) {}

    // Whether the input counts as pressed for capture; keeps the held mark and the mouse motion.
    bool testPressed(const InputDeviceManager& devices);

    bool sameInput(const InputSource& other) const
    {
        return device == other.device && kind == other.kind && index == other.index && mode == other.mode;
    }
    bool operator==(const InputSource& other) const { return sameInput(other); }
    bool isJoystick() const { return device >= 0; }
};
