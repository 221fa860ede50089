#pragma once
// The keyboard, the mouse and the joysticks, opened through OIS on the game window and captured
// once per input pass. After each capture the devices' states are copied into plain readings;
// every reader (bindings, the capture catalogue) answers from those readings until the next
// capture. A device that is absent (no window, not reported, or OIS failed to open it) has no
// reading: readers treat it as "nothing down, no motion".

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct KeyboardReading
{
    std::array<bool, 256> keys{};  // indexed by key code
    // The text character (Unicode code point) that came with the latest press of each key, as
    // the keyboard layout and the modifiers held at that moment made it; 0 for none.
    std::array<uint32_t, 256> text{};
    bool isKeyDown(int code) const { return code >= 0 && code < 256 && keys[code]; }
    uint32_t getText(int code) const { return code >= 0 && code < 256 ? text[code] : 0; }
};

struct MouseAxisReading
{
    int abs = 0;
    int rel = 0;  // motion gathered since the previous capture
};

struct MouseReading
{
    int width = 50;   // area that bounds the absolute position
    int height = 50;
    MouseAxisReading x, y, z;
    int buttons = 0;  // bit b set while button b is down
    bool isButtonDown(int button) const { return button >= 0 && button < 31 && (buttons & (1 << button)) != 0; }
};

struct JoystickReading
{
    // POV direction codes, as OIS numbers them.
    enum Direction { centred = 0, north = 1, south = 16, east = 256, west = 4096 };

    std::vector<bool> buttons;
    std::vector<int> axes;                      // -32768..32767
    std::vector<int> povs;                      // direction codes, sums for diagonals
    std::vector<std::pair<int, int>> sliders;   // two positions each
};

class InputDeviceManager
{
public:
    using ParameterList = std::multimap<std::string, std::string>;

    InputDeviceManager();
    ~InputDeviceManager();
    InputDeviceManager(const InputDeviceManager&) = delete;
    InputDeviceManager& operator=(const InputDeviceManager&) = delete;

    // Opens the devices on the native window (X11 window id; 0 opens nothing). Does nothing when
    // devices are already open. The size becomes the mouse area and the resolution that mouse
    // bindings scale by. OIS errors are logged and leave the failing device absent.
    // Returns true when an input system was created.
    bool initialise(unsigned long windowHandle, int width, int height, bool mouseCursorVisible);

    // The OIS parameter list for a window handle.
    static ParameterList buildParameters(unsigned long windowHandle, bool mouseCursorVisible);

    // Captures the mouse, then the keyboard, then every joystick, and refreshes the readings.
    void capture();

    // Readings of the devices as last captured; null when the device is absent.
    const KeyboardReading* getKeyboard() const;
    const MouseReading* getMouse() const;
    const JoystickReading* getJoystick(int index) const;
    int getJoystickCount() const { return static_cast<int>(joysticks.size()); }

    bool isKeyDown(int code) const;

    // The window was reshaped: new mouse area and resolution.
    void setMouseArea(int width, int height);
    int getResolutionX() const { return resolutionX; }
    int getResolutionY() const { return resolutionY; }

    bool hasInputSystem() const;

    // Device readings without OIS, for tests and tools: the device becomes present and the
    // returned reading is what readers see (capture leaves devices without OIS unchanged).
    KeyboardReading& attachKeyboardReading();
    MouseReading& attachMouseReading();
    JoystickReading& attachJoystickReading();

private:
    struct OisDevices;  // the OIS input system, devices and event receivers
    std::unique_ptr<OisDevices> ois;

    std::unique_ptr<KeyboardReading> keyboard;
    std::unique_ptr<MouseReading> mouse;
    std::vector<std::unique_ptr<JoystickReading>> joysticks;
    int resolutionX = 1024;
    int resolutionY = 768;
};
