#include "GameEngine/Managers/Subsystems/Input/DefaultInputProfile.h"

#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"

#include <initializer_list>

namespace
{
// Key codes of the device layer's numbering.
enum Key
{
    Escape = 1, Key1 = 2, Key2 = 3, Key3 = 4, Backspace = 14, Tab = 15, Q = 16, W = 17, E = 18, R = 19, T = 20,
    Y = 21, U = 22, I = 23, O = 24, P = 25, Return = 28, LeftControl = 29, A = 30, S = 31, D = 32, F = 33, G = 34,
    H = 35, J = 36, K = 37, L = 38, Grave = 41, LeftShift = 42, Z = 44, X = 45, C = 46, V = 47, B = 48, N = 49,
    M = 50, Comma = 51, Period = 52, RightShift = 54, Space = 57, F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63,
    F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68, Numpad7 = 71, Numpad8 = 72, Numpad9 = 73, Numpad4 = 75,
    Numpad5 = 76, Numpad6 = 77, Numpad1 = 79, Numpad2 = 80, Numpad3 = 81, Numpad0 = 82, F11 = 87, F12 = 88,
    NumpadEnter = 156, RightControl = 157, PrintScreen = 183, Pause = 197, Home = 199, Up = 200, PageUp = 201,
    Left = 203, Right = 205, End = 207, Down = 208, PageDown = 209, Delete = 211,
};

constexpr int keyboard = InputSource::keyboardDevice;
constexpr int mouse = InputSource::mouseDevice;

// One input of a default action, built by the manager's factory for the action's type.
struct DefaultInput
{
    int device;
    int kind;
    int index;
    int mode;
};

DefaultInput key(int code) { return {keyboard, InputSource::buttonKind, code, -1}; }
DefaultInput mouseButton(int button) { return {mouse, InputSource::buttonKind, button, -1}; }
DefaultInput mouseAxis(int axis, int mode) { return {mouse, InputSource::axisKind, axis, mode}; }
DefaultInput button(int joystick, int b) { return {joystick, InputSource::buttonKind, b, -1}; }
DefaultInput pov(int joystick, int direction) { return {joystick, InputSource::povKind, 0, direction}; }
DefaultInput axis(int joystick, int a, int mode) { return {joystick, InputSource::axisKind, a, mode}; }

void add(InputManager& manager, int id, int type, const char* name, std::initializer_list<DefaultInput> inputs)
{
    auto* action = new InputAction(id, type, 0, name);
    manager.actions.emplace_back(action);
    for (const DefaultInput& input : inputs)
        action->addBinding(manager.createBinding(action, input.device, input.kind, input.index, input.mode));
}

void addGeneral(InputManager& m)
{
    const int j = 0;
    add(m, 0, 0, "Back", {key(Escape), button(j, 6)});
    add(m, 1, 0, "Accept", {key(Return), key(Space), mouseButton(0), button(j, 0)});
    add(m, 2, 0, "MenuUp", {key(Up), pov(j, 1)});
    add(m, 3, 0, "MenuDown", {key(Down), pov(j, 16)});
    add(m, 4, 0, "MenuLeft", {key(Left), pov(j, 4096)});
    add(m, 5, 0, "MenuRight", {key(Right), pov(j, 256)});
    add(m, 6, 0, "MenuUpAlternate", {key(W), axis(j, 1, 1)});
    add(m, 7, 0, "MenuDownAlternate", {key(S), axis(j, 1, 0)});
    add(m, 8, 0, "MenuLeftAlternate", {key(A), axis(j, 0, 1)});
    add(m, 9, 0, "MenuRightAlternate", {key(D), axis(j, 0, 0)});
    add(m, 10, 0, "Skip", {key(Space), key(Return), key(Escape), mouseButton(0), button(j, 0), button(j, 7)});
    add(m, 11, 0, "Cancel", {key(Backspace), mouseButton(1), button(j, 1)});
    add(m, 12, 1, "CameraLeft", {mouseAxis(0, 1), axis(j, 2, 1)});
    add(m, 13, 1, "CameraRight", {mouseAxis(0, 0), axis(j, 2, 0)});
    add(m, 14, 1, "CameraUp", {mouseAxis(1, 1), axis(j, 3, 1)});
    add(m, 15, 1, "CameraDown", {mouseAxis(1, 0), axis(j, 3, 0)});
    add(m, 16, 1, "CameraZoomIn", {mouseAxis(2, 0), key(PageUp)});
    add(m, 17, 1, "CameraZoomOut", {mouseAxis(2, 1), key(PageDown)});
    add(m, 18, 1, "CameraRollLeft", {key(Q)});
    add(m, 19, 1, "CameraRollRight", {key(E)});
    add(m, 20, 0, "Pause", {key(P), key(Pause), button(j, 7)});
    add(m, 21, 0, "NextUnit", {key(Tab), button(j, 3)});
    add(m, 22, 0, "Map", {key(M)});
    add(m, 23, 0, "Help", {key(F1)});
    add(m, 24, 0, "ToggleHud", {key(H)});
    add(m, 25, 0, "GraphicsGlow", {key(F5)});
    add(m, 26, 0, "GraphicsQuality", {key(F6)});
    add(m, 27, 0, "GraphicsStyle", {key(F7)});
    add(m, 28, 0, "PagePrevious", {key(Home), button(j, 4)});
    add(m, 29, 0, "PageNext", {key(End), button(j, 5)});
    add(m, 30, 0, "MenuFirst", {key(Numpad7)});
    add(m, 31, 0, "MenuLast", {key(Numpad1)});
    add(m, 32, 0, "Screenshot", {key(PrintScreen), key(F12)});
    add(m, 33, 0, "DebugOverlay", {key(F3)});
    add(m, 34, 0, "Console", {key(Grave)});
    add(m, 35, 0, "Delete", {key(Delete), button(j, 2)});
    add(m, 36, 0, "QuickSave", {key(F8)});
    add(m, 37, 0, "QuickLoad", {key(F9)});
    add(m, 38, 0, "MusicToggle", {key(F10)});
    add(m, 39, 0, "SoundToggle", {key(F11)});
    add(m, 40, 0, "ShowScores", {key(F2)});
    add(m, 41, 0, "RecentreHead", {key(F4), key(Numpad5)});
}

// Block c: the first block plays on keyboard, mouse and joystick 0, the second on the numeric
// keypad and joystick 1, the third on joystick 2.
void addController(InputManager& m, int c)
{
    const int base = InputManager::generalActionCount + 35 * c;
    const int j = c;
    const bool keys = c == 0;
    const bool keypad = c == 1;
    auto with = [](bool use, std::initializer_list<DefaultInput> inputs) {
        return use ? std::vector<DefaultInput>(inputs) : std::vector<DefaultInput>();
    };
    auto addBlock = [&](int k, int type, const char* name, std::vector<DefaultInput> inputs,
                        std::initializer_list<DefaultInput> joystickInputs) {
        for (const DefaultInput& input : joystickInputs)
            inputs.push_back(input);
        auto* action = new InputAction(base + k, type, 0, name);
        m.actions.emplace_back(action);
        for (const DefaultInput& input : inputs)
            action->addBinding(m.createBinding(action, input.device, input.kind, input.index, input.mode));
    };
    addBlock(0, 1, "Thrust", keys ? std::vector<DefaultInput>{key(W)} : with(keypad, {key(Numpad8)}), {axis(j, 1, 1)});
    addBlock(1, 1, "Brake", keys ? std::vector<DefaultInput>{key(S)} : with(keypad, {key(Numpad2)}), {axis(j, 1, 0)});
    addBlock(2, 1, "StrafeLeft", keys ? std::vector<DefaultInput>{key(A)} : with(keypad, {key(Numpad4)}), {axis(j, 0, 1)});
    addBlock(3, 1, "StrafeRight", keys ? std::vector<DefaultInput>{key(D)} : with(keypad, {key(Numpad6)}), {axis(j, 0, 0)});
    addBlock(4, 1, "Ascend", with(keys, {key(R)}), {button(j, 4)});
    addBlock(5, 1, "Descend", with(keys, {key(F)}), {button(j, 5)});
    addBlock(6, 0, "FirePrimary", keys ? std::vector<DefaultInput>{mouseButton(0), key(LeftControl)}
                                       : with(keypad, {key(RightControl)}), {button(j, 0)});
    addBlock(7, 0, "FireSecondary", keys ? std::vector<DefaultInput>{mouseButton(1), key(Space)}
                                         : with(keypad, {key(Numpad0)}), {button(j, 1)});
    addBlock(8, 0, "FireSpecial", keys ? std::vector<DefaultInput>{mouseButton(2), key(LeftShift)}
                                       : with(keypad, {key(RightShift)}), {button(j, 2)});
    addBlock(9, 0, "Boost", keys ? std::vector<DefaultInput>{key(X)} : with(keypad, {key(NumpadEnter)}), {button(j, 3)});
    addBlock(10, 0, "LockTarget", with(keys, {key(T)}), {button(j, 8)});
    addBlock(11, 0, "NextTarget", with(keys, {key(Y)}), {button(j, 9)});
    addBlock(12, 0, "PreviousWeapon", with(keys, {key(Key1)}), {pov(j, 4096)});
    addBlock(13, 0, "NextWeapon", with(keys, {key(Key2)}), {pov(j, 256)});
    addBlock(14, 1, "TurnLeft", keys ? std::vector<DefaultInput>{mouseAxis(0, 1), key(Left)} : with(keypad, {key(Numpad7)}),
             {axis(j, 2, 1)});
    addBlock(15, 1, "TurnRight", keys ? std::vector<DefaultInput>{mouseAxis(0, 0), key(Right)}
                                      : with(keypad, {key(Numpad9)}), {axis(j, 2, 0)});
    addBlock(16, 1, "PitchUp", keys ? std::vector<DefaultInput>{mouseAxis(1, 1), key(Up)} : with(keypad, {key(Numpad1)}),
             {axis(j, 3, 1)});
    addBlock(17, 1, "PitchDown", keys ? std::vector<DefaultInput>{mouseAxis(1, 0), key(Down)}
                                      : with(keypad, {key(Numpad3)}), {axis(j, 3, 0)});
    addBlock(18, 1, "RollLeft", with(keys, {key(Q)}), {button(j, 6)});
    addBlock(19, 1, "RollRight", with(keys, {key(E)}), {button(j, 7)});
    addBlock(20, 0, "ChangeView", with(keys, {key(C)}), {button(j, 10)});
    addBlock(21, 0, "LookBack", with(keys, {key(V)}), {button(j, 11)});
    addBlock(22, 0, "SelectNextUnit", with(keys, {key(N)}), {pov(j, 1)});
    addBlock(23, 0, "UseItem", with(keys, {key(G)}), {pov(j, 16)});
    addBlock(24, 1, "Cruise", with(keys, {key(Z)}), {});
    addBlock(25, 0, "Shield", with(keys, {key(B)}), {});
    addBlock(26, 0, "DodgeLeft", with(keys, {key(J)}), {});
    addBlock(27, 0, "DodgeRight", with(keys, {key(L)}), {});
    addBlock(28, 0, "Formation", with(keys, {key(I)}), {});
    addBlock(29, 0, "CommandAttack", with(keys, {key(U)}), {});
    addBlock(30, 0, "CommandDefend", with(keys, {key(O)}), {});
    addBlock(31, 1, "ZoomIn", with(keys, {mouseAxis(2, 0)}), {});
    addBlock(32, 1, "ZoomOut", with(keys, {mouseAxis(2, 1)}), {});
    addBlock(33, 0, "Radar", with(keys, {key(Comma)}), {});
    addBlock(34, 0, "Signal", with(keys, {key(Period), key(K)}), {});
}
}

namespace DefaultInputProfile
{
void build(InputManager& manager)
{
    manager.clearActions();
    addGeneral(manager);
    for (int c = 0; c < 3; ++c)
        addController(manager, c);
    manager.actionsPerController = 35;
}
}
