#include "GameEngine/Managers/Subsystems/Input/DefaultInputProfile.h"

#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"

#include <initializer_list>
#include <iterator>
#include <string>

namespace
{
// Key codes of the device layer's numbering.
enum Key
{
    Escape = 1, Key1 = 2, Key2 = 3, Key3 = 4, Backspace = 14, Q = 16, W = 17, E = 18, R = 19, I = 23, P = 25,
    Return = 28, LeftControl = 29, A = 30, S = 31, D = 32, F = 33, LeftShift = 42, X = 45, V = 47, M = 50,
    Space = 57, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F12 = 88, PrintScreen = 183, Up = 200, Left = 203,
    Right = 205, Down = 208, Delete = 211,
};

constexpr int blockCount = 3;
constexpr int actionsPerBlock = 35;
constexpr int keyboard = InputSource::keyboardDevice;
constexpr int mouse = InputSource::mouseDevice;

// One input of a default action, built by the manager's factory for the action's type.
struct DefaultInput
{
    int device;
    int kind;
    int index;
    int mode;
    float sensitivity = 0.0f; // 0: the binding's own default
};

DefaultInput key(int code) { return {keyboard, InputSource::buttonKind, code, -1}; }
DefaultInput mouseButton(int button) { return {mouse, InputSource::buttonKind, button, -1}; }
DefaultInput mouseAxis(int axis, int mode) { return {mouse, InputSource::axisKind, axis, mode}; }
// The ship's aim: a sweep of about a third of the window turns it about a quarter turn.
DefaultInput mouseAim(int axis, int mode) { return {mouse, InputSource::axisKind, axis, mode, 0.6f}; }
DefaultInput button(int joystick, int b) { return {joystick, InputSource::buttonKind, b, -1}; }
DefaultInput pov(int joystick, int direction) { return {joystick, InputSource::povKind, 0, direction}; }
DefaultInput axis(int joystick, int a, int mode) { return {joystick, InputSource::axisKind, a, mode}; }

// One action of the table with its inputs, built by the manager's factory for the action's type.
void add(InputManager& manager, int id, int type, const char* name, std::initializer_list<DefaultInput> inputs)
{
    auto* action = new InputAction(id, type, 0, name);
    manager.actions.emplace_back(action);
    for (const DefaultInput& input : inputs)
    {
        InputBinding* binding = manager.createBinding(action, input.device, input.kind, input.index, input.mode);
        if (binding && input.sensitivity > 0.0f)
            binding->setSensitivity(input.sensitivity);
        action->addBinding(binding);
    }
}

constexpr int digital = 0;
constexpr int analog = 1;

// Joystick layout of a common game pad (OIS numbering of the Linux driver): buttons A 0, B 1,
// X 2, Y 3, LB 4, RB 5, Back 6, Start 7, left stick click 9, right stick click 10; axes left
// stick 0 (X) and 1 (Y), left trigger 2, right stick 3 (X) and 4 (Y), right trigger 5; the
// direction pad is POV 0. Axis mode 1 reads the negative half (left, up), mode 0 the positive.
enum Pad
{
    PadA = 0, PadB = 1, PadX = 2, PadY = 3, PadLB = 4, PadRB = 5, PadBack = 6, PadStart = 7, PadLeftStick = 9,
    PadRightStick = 10,
    LeftX = 0, LeftY = 1, LeftTrigger = 2, RightX = 3, RightY = 4, RightTrigger = 5,
    Negative = 1, Positive = 0,
};

// The general actions: menus, camera without a controller, view modes and the engine's keys.
// Keyboard and mouse, and joystick 0; spare entries keep their place in the table unbound.
void addGeneral(InputManager& m)
{
    const int j = 0;
    add(m, 0, digital, "Back", {key(Escape), button(j, PadB)});
    add(m, 1, digital, "Pause", {key(P), button(j, PadStart)});
    add(m, 2, digital, "MenuUp", {key(Up), pov(j, JoystickReading::north)});
    add(m, 3, digital, "MenuDown", {key(Down), pov(j, JoystickReading::south)});
    add(m, 4, digital, "MenuLeft", {key(Left), pov(j, JoystickReading::west)});
    add(m, 5, digital, "MenuRight", {key(Right), pov(j, JoystickReading::east)});
    add(m, 6, digital, "MenuUpAlternate", {key(W), axis(j, LeftY, Negative)});
    add(m, 7, digital, "MenuDownAlternate", {key(S), axis(j, LeftY, Positive)});
    add(m, 8, digital, "MenuLeftAlternate", {key(A), axis(j, LeftX, Negative)});
    add(m, 9, digital, "MenuRightAlternate", {key(D), axis(j, LeftX, Positive)});
    add(m, 10, digital, "Accept", {key(Return), button(j, PadA)});
    add(m, 11, digital, "Cancel", {key(Backspace), button(j, PadX)});
    add(m, 12, analog, "CameraPitchUp", {mouseAxis(1, Negative), axis(j, RightY, Negative)});
    add(m, 13, analog, "CameraPitchDown", {mouseAxis(1, Positive), axis(j, RightY, Positive)});
    add(m, 14, analog, "CameraYawLeft", {mouseAxis(0, Negative), axis(j, RightX, Negative)});
    add(m, 15, analog, "CameraYawRight", {mouseAxis(0, Positive), axis(j, RightX, Positive)});
    add(m, 16, analog, "CameraRollLeft", {key(Q), button(j, PadLB)});
    add(m, 17, analog, "CameraRollRight", {key(E), button(j, PadRB)});
    add(m, 18, analog, "CameraZoomIn", {mouseAxis(2, Positive), axis(j, RightTrigger, Positive)});
    add(m, 19, analog, "CameraZoomOut", {mouseAxis(2, Negative), axis(j, LeftTrigger, Positive)});
    add(m, 20, digital, "ViewCockpit", {key(Key3)});
    add(m, 21, digital, "ViewNear", {key(Key2)});
    add(m, 22, digital, "ViewFar", {key(Key1)});
    add(m, 23, digital, "Spare23", {});
    add(m, 24, digital, "ViewCycle", {key(V), button(j, PadY)});
    add(m, 25, digital, "GraphicsGlow", {key(F5)});
    add(m, 26, digital, "GraphicsQuality", {key(F6)});
    add(m, 27, digital, "GraphicsStyle", {key(F7)});
    add(m, 28, digital, "Map", {key(M), button(j, PadBack)});
    for (int id = 29; id <= 31; ++id)
        add(m, id, digital, ("Spare" + std::to_string(id)).c_str(), {});
    add(m, 32, digital, "Screenshot", {key(F12), key(PrintScreen)});
    add(m, 33, digital, "DebugOverlay", {key(F3)});
    add(m, 34, digital, "Spare34", {});
    add(m, 35, digital, "Delete", {key(Delete)});
    for (int id = 36; id <= 40; ++id)
        add(m, id, digital, ("Spare" + std::to_string(id)).c_str(), {});
    add(m, 41, digital, "RecentreHead", {key(F4)});
}

// One input per action and device class: the keyboard-and-mouse input of the first block and the
// game-pad input of the two joystick blocks.
struct BlockAction
{
    int position;
    int type;
    const char* name;
    DefaultInput keyboardMouse;
    int padKind;
    int padIndex;
    int padMode;
};

// Positions 0 to 4 fire the weapon groups, 8 and 12 (boost) are presses the dream levels hold
// back, 9 toggles the inverted aim; 6 and 7 zoom the camera and 14 to 25 are the analog movement
// inputs (14 to 19 also turn the camera). The other positions are spare.
const BlockAction blockActions[] = {
    {0, digital, "WeaponGroup1", mouseButton(0), InputSource::axisKind, RightTrigger, Positive},
    {1, digital, "WeaponGroup2", mouseButton(1), InputSource::axisKind, LeftTrigger, Positive},
    {2, digital, "WeaponGroup3", mouseButton(2), InputSource::buttonKind, PadX, -1},
    {3, digital, "WeaponGroup4", key(R), InputSource::buttonKind, PadY, -1},
    {4, digital, "WeaponGroup5", key(F), InputSource::buttonKind, PadB, -1},
    {6, analog, "ZoomIn", mouseAxis(2, Positive), InputSource::povKind, 0, JoystickReading::east},
    {7, analog, "ZoomOut", mouseAxis(2, Negative), InputSource::povKind, 0, JoystickReading::west},
    {8, digital, "Brake", key(X), InputSource::buttonKind, PadLeftStick, -1},
    {9, digital, "InvertAim", key(I), InputSource::buttonKind, PadRightStick, -1},
    {12, digital, "Boost", key(LeftShift), InputSource::buttonKind, PadA, -1},
    {14, analog, "PitchUp", mouseAim(1, Negative), InputSource::axisKind, RightY, Negative},
    {15, analog, "PitchDown", mouseAim(1, Positive), InputSource::axisKind, RightY, Positive},
    {16, analog, "YawLeft", mouseAim(0, Negative), InputSource::axisKind, RightX, Negative},
    {17, analog, "YawRight", mouseAim(0, Positive), InputSource::axisKind, RightX, Positive},
    {18, analog, "RollLeft", key(Q), InputSource::buttonKind, PadLB, -1},
    {19, analog, "RollRight", key(E), InputSource::buttonKind, PadRB, -1},
    {20, analog, "StrafeLeft", key(A), InputSource::axisKind, LeftX, Negative},
    {21, analog, "StrafeRight", key(D), InputSource::axisKind, LeftX, Positive},
    {22, analog, "Rise", key(Space), InputSource::povKind, 0, JoystickReading::north},
    {23, analog, "Sink", key(LeftControl), InputSource::povKind, 0, JoystickReading::south},
    {24, analog, "Forward", key(W), InputSource::axisKind, LeftY, Negative},
    {25, analog, "Backward", key(S), InputSource::axisKind, LeftY, Positive},
};

// Block c: block 0 plays on keyboard and mouse, block 1 on joystick 0, block 2 on joystick 1.
void addController(InputManager& m, int c)
{
    const int base = InputManager::generalActionCount + actionsPerBlock * c;
    const BlockAction* next = std::begin(blockActions);
    for (int k = 0; k < actionsPerBlock; ++k)
    {
        const int id = base + k;
        if (next == std::end(blockActions) || next->position != k)
        {
            add(m, id, digital, ("Spare" + std::to_string(k)).c_str(), {});
            continue;
        }
        const BlockAction& a = *next++;
        if (c == 0)
            add(m, id, a.type, a.name, {a.keyboardMouse});
        else
            add(m, id, a.type, a.name, {{c - 1, a.padKind, a.padIndex, a.padMode}});
    }
}
}

namespace DefaultInputProfile
{
void build(InputManager& manager)
{
    manager.clearActions();
    addGeneral(manager);
    for (int c = 0; c < blockCount; ++c)
        addController(manager, c);
    manager.actionsPerController = actionsPerBlock;
}
}
