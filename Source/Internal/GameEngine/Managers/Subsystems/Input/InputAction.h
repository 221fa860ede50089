#pragma once
// One rebindable action of the input profile: its identity, digital or analog type, response
// setting, name and ordered bindings. Callers ask it whether it was pressed, is held, for how
// long, or how far it is deflected; it answers from its bindings. The last trailingCount
// bindings form the trailing group, which the plain queries do not see.

#include "GameEngine/Managers/Subsystems/Input/InputClock.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"

#include <memory>
#include <string>
#include <vector>

class InputBinding;
class InputManager;
class XmlElement;

class InputAction
{
public:
    // An action with no bindings (the inert action, tests, the built-in default).
    InputAction(int actionId, int actionType, int actionResponse, const std::string& actionName);
    // Reads an "Action" element; its "Input" children become bindings in order.
    InputAction(const InputContext* context, const XmlElement* element);
    virtual ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    void write(XmlElement* element) const;

    virtual void reset();
    virtual void clearBindingStates();
    virtual void poll();
    virtual unsigned int getTrailingCount() const { return trailingCount; }
    virtual void setTrailingCount(unsigned int count) { trailingCount = count; }
    virtual bool wasPressed() const;
    virtual bool wasPressedTrailing() const;
    virtual bool wasReleased() const;
    virtual bool wasReleasedTrailing() const;
    virtual bool wasPressedSinceFrame() const;
    virtual bool wasPressedSinceFrameTrailing() const;
    virtual bool wasReleasedSinceFrame() const;
    virtual bool wasReleasedSinceFrameTrailing() const;
    virtual bool wasDoublePressed() const;
    virtual bool wasDoublePressedTrailing() const;
    virtual bool isHeld() const;
    virtual bool isHeldTrailing() const;
    virtual bool isDoubleHeld() const;
    virtual bool isDoubleHeldTrailing() const;
    virtual float getHeldTime() const;
    virtual float getHeldGameTime() const;
    virtual float getDoubleHeldTime() const;
    virtual float getDoubleHeldGameTime() const;
    virtual float getValue() const;
    virtual bool isActiveTrailing() const;
    virtual float getValueTime() const;
    virtual float getValueGameTime() const;

    // Exchanges bindings with another action for the devices the filter selects: -3 every
    // device, -2 or -1 keyboard and mouse, 0 and up that joystick. Moved inputs are rebuilt
    // for their new action through the input manager's factory.
    void swapBindings(InputAction& other, int deviceFilter, InputManager& manager);
    // Exchanges one binding whose source is sourceA with one of other's whose source is sourceB.
    void swapBindingWith(InputAction& other, const InputSource& sourceA, const InputSource& sourceB,
                         InputManager& manager);

    void setKeyboardMouseSensitivity(float value);
    void setJoystickSensitivity(float value);
    float getKeyboardMouseSensitivity() const;
    float getJoystickSensitivity() const;

    // Takes ownership.
    void addBinding(InputBinding* binding);

    int ActionID = 0;
    int ActionType = 0;      // 0 digital, 1 analog
    int ActionResponse = 0;  // 0, 1 or 2: ramp factors of the analog bindings built for it
    unsigned int trailingCount = 0;
    std::vector<std::unique_ptr<InputBinding>> bindings;
    std::string ActionName;

private:
    size_t leadingEnd() const;
};
