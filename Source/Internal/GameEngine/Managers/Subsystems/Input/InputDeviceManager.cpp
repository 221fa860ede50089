/*
 * Opens the keyboard, mouse and joysticks on a native window and turns their OIS state into the
 * readings that the getters hand out. Two sets run side by side: OisDevices holds the OIS objects,
 * the manager holds the readings, and the joystick lists of both are paired by index. initialise
 * fills both sets, and capture does nothing until it has succeeded. Key text takes a path of its
 * own: the key callback stores it while the keyboard is being captured, and capture then copies it
 * out. The attach methods create readings that need no input system.
 */
#include "GameEngine/Managers/Subsystems/Input/InputDeviceManager.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/PointerAim.h"

#include <OISException.h>
#include <OISInputManager.h>
#include <OISJoyStick.h>
#include <OISKeyboard.h>
#include <OISMouse.h>

#include <algorithm>

// The OIS side: the input system, its devices and the receiver of their buffered events. The
// devices are buffered so OIS delivers every event here; each is accepted and dropped, because
// readers poll the state copied after the capture. Only the text character of a key press is
// kept: it exists only in the event.
struct InputDeviceManager::OisDevices : public OIS::KeyListener, public OIS::MouseListener, public OIS::JoyStickListener
{
    // The device pointers below are created by this system and go back to it in the destructor;
    // null means not opened.
    OIS::InputManager* system = nullptr;
    unsigned long window = 0;
    OIS::Mouse* mouse = nullptr;
    OIS::Keyboard* keyboard = nullptr;
    std::vector<OIS::JoyStick*> joysticks;

    // Lasts across captures: a release leaves the entry alone and only the next press of the same
    // key overwrites it, so text alone does not tell that a key is down.
    std::array<uint32_t, 256> keyText{};

    bool keyPressed(const OIS::KeyEvent& event) override
    {
        const int code = static_cast<int>(event.key);
        // The code indexes a table of 256 entries, so a press with a code outside 0 to 255 loses
        // its text.
        if (code >= 0 && code < 256)
            keyText[code] = event.text;
        // OIS takes false as a request to stop delivering the remaining buffered events.
        return true;
    }
    bool keyReleased(const OIS::KeyEvent&) override { return true; }
    bool mouseMoved(const OIS::MouseEvent&) override { return true; }
    bool mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
    bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
    bool buttonPressed(const OIS::JoyStickEvent&, int) override { return true; }
    bool buttonReleased(const OIS::JoyStickEvent&, int) override { return true; }
    bool axisMoved(const OIS::JoyStickEvent&, int) override { return true; }
    bool sliderMoved(const OIS::JoyStickEvent&, int) override { return true; }
    bool povMoved(const OIS::JoyStickEvent&, int) override { return true; }

    ~OisDevices() override
    {
        // Stands before the early return, so it also runs when creating the input system failed
        // and there is nothing else to release.
        PointerAim::close();
        if (!system)
            return;
        // An exception leaving a destructor would end the program, so OIS errors stop here and are
        // logged.
        try
        {
            if (mouse)
                system->destroyInputObject(mouse);
            if (keyboard)
                system->destroyInputObject(keyboard);
            for (OIS::JoyStick* joystick : joysticks)
                system->destroyInputObject(joystick);
            joysticks.clear();
            // Comes last because the devices can only be destroyed through a living system.
            OIS::InputManager::destroyInputSystem(system);
        }
        catch (const OIS::Exception& e)
        {
            logLine(std::string("Input devices: error while closing: ") + e.eText);
        }
    }
};

InputDeviceManager::InputDeviceManager() = default;

// Defined here rather than in the header because unique_ptr needs the complete OisDevices type to
// delete it.
InputDeviceManager::~InputDeviceManager() = default;

InputDeviceManager::ParameterList InputDeviceManager::buildParameters(unsigned long windowHandle,
                                                                      bool mouseCursorVisible)
{
    ParameterList parameters;
    parameters.insert({"WINDOW", std::to_string(windowHandle)});
    if (mouseCursorVisible)
    {
        // Both entries share one key and both must reach OIS, which is why the list is a multimap.
        // With a hidden cursor neither is added and OIS applies its own default mode.
        parameters.insert({"w32_mouse", "DISCL_FOREGROUND"});
        parameters.insert({"w32_mouse", "DISCL_NONEXCLUSIVE"});
    }
    parameters.insert({"w32_keyboard", "DISCL_FOREGROUND"});
    parameters.insert({"w32_keyboard", "DISCL_NONEXCLUSIVE"});
    // On X11 OIS grabs keyboard and pointer by default, which confines the pointer to the window
    // and takes the keyboard from every other program; the game does neither.
    parameters.insert({"x11_keyboard_grab", "false"});
    parameters.insert({"x11_mouse_grab", "false"});
    parameters.insert({"x11_mouse_hide", mouseCursorVisible ? "false" : "true"});
    return parameters;
}

bool InputDeviceManager::initialise(unsigned long windowHandle, int width, int height, bool mouseCursorVisible)
{
    // A repeated call leaves the size untouched too; a reshape goes through setMouseArea.
    if (ois)
        return true;
    // Runs before anything can fail, so the resolution is stored even when no device gets opened.
    setMouseArea(width, height);
    if (windowHandle == 0)
    {
        logLine("Input devices: no window handle, playing without keyboard, mouse and joysticks");
        return false;
    }
    ParameterList parameters = buildParameters(windowHandle, mouseCursorVisible);
    // Stays local until every device has been tried. An early return destroys it, and the
    // callbacks registered below stay valid because moving the unique_ptr does not move the
    // object.
    auto devicesOpened = std::make_unique<OisDevices>();
    devicesOpened->window = windowHandle;
    try
    {
        devicesOpened->system = OIS::InputManager::createInputSystem(parameters);
    }
    catch (const OIS::Exception& e)
    {
        logLine(std::string("Input devices: the input system could not be created (") + e.eText +
                "), playing without input devices");
        return false;
    }
    OIS::InputManager* system = devicesOpened->system;

    try
    {
        if (system->getNumberOfDevices(OIS::OISKeyboard) > 0)
        {
            devicesOpened->keyboard = static_cast<OIS::Keyboard*>(system->createInputObject(OIS::OISKeyboard, true));
            devicesOpened->keyboard->setEventCallback(devicesOpened.get());
            // Created only after OIS has opened the device, so a failure above adds no reading.
            keyboard = std::make_unique<KeyboardReading>();
        }
    }
    catch (const OIS::Exception& e)
    {
        devicesOpened->keyboard = nullptr;
        logLine(std::string("Input devices: the keyboard could not be opened (") + e.eText + ")");
    }
    try
    {
        if (system->getNumberOfDevices(OIS::OISMouse) > 0)
        {
            devicesOpened->mouse = static_cast<OIS::Mouse*>(system->createInputObject(OIS::OISMouse, true));
            devicesOpened->mouse->setEventCallback(devicesOpened.get());
            mouse = std::make_unique<MouseReading>();
        }
    }
    catch (const OIS::Exception& e)
    {
        devicesOpened->mouse = nullptr;
        logLine(std::string("Input devices: the mouse could not be opened (") + e.eText + ")");
    }
    const int joystickCount = system->getNumberOfDevices(OIS::OISJoyStick);
    for (int i = 0; i < joystickCount; ++i)
    {
        try
        {
            auto* joystick = static_cast<OIS::JoyStick*>(system->createInputObject(OIS::OISJoyStick, true));
            joystick->setEventCallback(devicesOpened.get());
            devicesOpened->joysticks.push_back(joystick);
            // Pushed together with the OIS joystick to keep the indices equal. A failed joystick
            // takes no slot: if the second of three fails, the third is reached as index 1.
            joysticks.push_back(std::make_unique<JoystickReading>());
        }
        catch (const OIS::Exception& e)
        {
            logLine(std::string("Input devices: joystick ") + std::to_string(i) + " could not be opened (" + e.eText +
                    ")");
        }
    }
    ois = std::move(devicesOpened);
    // Repeated because the mouse reading and the OIS mouse did not exist at the first call and
    // still carry their default area.
    setMouseArea(width, height);
    return true;
}

void InputDeviceManager::setMouseArea(int width, int height)
{
    resolutionX = width;
    resolutionY = height;
    if (mouse)
    {
        mouse->width = width;
        mouse->height = height;
    }
    if (ois && ois->mouse)
    {
        // The state is const, but OIS declares width and height mutable so that the application
        // can set the area.
        const OIS::MouseState& state = ois->mouse->getMouseState();
        state.width = width;
        state.height = height;
    }
}

void InputDeviceManager::capture()
{
    if (!ois)
        return;
    try
    {
        if (ois->mouse && mouse)
        {
            // The state is read after this call, so the relative values hold the motion of this
            // pass.
            ois->mouse->capture();
            const OIS::MouseState& state = ois->mouse->getMouseState();
            mouse->width = state.width;
            mouse->height = state.height;
            mouse->x = {state.X.abs, state.X.rel};
            mouse->y = {state.Y.abs, state.Y.rel};
            mouse->z = {state.Z.abs, state.Z.rel};
            mouse->buttons = state.buttons;
            // Follows the copy, since the assignments above would overwrite an earlier change to
            // the reading.
            PointerAim::apply(ois->window, *mouse);
        }
        if (ois->keyboard && keyboard)
        {
            ois->keyboard->capture();
            char keys[256] = {};
            ois->keyboard->copyKeyStates(keys);
            for (int i = 0; i < 256; ++i)
                keyboard->keys[i] = keys[i] != 0;
            // Must follow the keyboard capture, during which the key callback fills the table.
            keyboard->text = ois->keyText;
        }
        // Readings attached after initialise lie beyond the OIS list, so the first bound leaves
        // them alone.
        for (size_t i = 0; i < ois->joysticks.size() && i < joysticks.size(); ++i)
        {
            OIS::JoyStick* joystick = ois->joysticks[i];
            joystick->capture();
            const OIS::JoyStickState& state = joystick->getJoyStickState();
            JoystickReading& reading = *joysticks[i];
            reading.buttons = state.mButtons;
            reading.axes.resize(state.mAxes.size());
            for (size_t a = 0; a < state.mAxes.size(); ++a)
                reading.axes[a] = state.mAxes[a].abs;
            // OIS keeps fixed arrays of four POVs and four sliders per joystick; the clamp keeps
            // the index inside them, so a reported count of 6 yields 4 entries.
            const int povCount = std::clamp(joystick->getNumberOfComponents(OIS::OIS_POV), 0, 4);
            reading.povs.resize(povCount);
            for (int p = 0; p < povCount; ++p)
                reading.povs[p] = state.mPOV[p].direction;
            const int sliderCount = std::clamp(joystick->getNumberOfComponents(OIS::OIS_Slider), 0, 4);
            reading.sliders.resize(sliderCount);
            for (int s = 0; s < sliderCount; ++s)
                reading.sliders[s] = {state.mSliders[s].abX, state.mSliders[s].abY};
        }
    }
    catch (const OIS::Exception& e)
    {
        // An error ends the whole pass: devices after the failing one keep the readings of the
        // previous capture.
        logLine(std::string("Input devices: capture failed (") + e.eText + ")");
    }
}

const KeyboardReading* InputDeviceManager::getKeyboard() const
{
    return keyboard.get();
}

const MouseReading* InputDeviceManager::getMouse() const
{
    return mouse.get();
}

const JoystickReading* InputDeviceManager::getJoystick(int index) const
{
    if (index < 0 || index >= static_cast<int>(joysticks.size()))
        return nullptr;
    return joysticks[index].get();
}

bool InputDeviceManager::isKeyDown(int code) const
{
    return keyboard && keyboard->isKeyDown(code);
}

bool InputDeviceManager::hasInputSystem() const
{
    return ois != nullptr;
}

KeyboardReading& InputDeviceManager::attachKeyboardReading()
{
    if (!keyboard)
        keyboard = std::make_unique<KeyboardReading>();
    return *keyboard;
}

MouseReading& InputDeviceManager::attachMouseReading()
{
    if (!mouse)
        mouse = std::make_unique<MouseReading>();
    // Also applies to a reading that already exists: its area is reset to the current resolution
    // while position and buttons stay.
    mouse->width = resolutionX;
    mouse->height = resolutionY;
    return *mouse;
}

JoystickReading& InputDeviceManager::attachJoystickReading()
{
    // Unlike the other two, each call adds a device. The reference stays valid when the list
    // grows, because the vector holds pointers.
    joysticks.push_back(std::make_unique<JoystickReading>());
    return *joysticks.back();
}
