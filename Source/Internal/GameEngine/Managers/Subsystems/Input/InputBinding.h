#pragma once
// A binding connects one physical input to an action and turns what the device reports into
// the action's answers: a digital press state or an analog value between 0 and 1. Bindings are
// polled once per input capture and queried any number of times between captures.
// InputBinding is the root; DigitalBinding (kinds 0 to 4) and AnalogBinding (kinds 5 to 11) are
// the two family bases. The twelve kinds are in InputBindingKinds.h.

#include "GameEngine/Managers/Subsystems/Input/InputClock.h"
#include "GameEngine/Managers/Subsystems/Input/InputSource.h"

#include <cstdint>

class XmlElement;

class InputBinding
{
public:
    InputBinding(const InputContext* context, const InputSource& source) : context(context), source(source) {}
    virtual ~InputBinding() = default;
    InputBinding(const InputBinding&) = delete;
    InputBinding& operator=(const InputBinding&) = delete;

    virtual void clearState() = 0;
    virtual void write(XmlElement* element) const = 0;
    virtual void poll() = 0;
    virtual float getSensitivity() const { return 0.25f; }
    virtual void setSensitivity(float) {}
    virtual bool wasPressed() const { return false; }
    virtual bool wasReleased() const { return false; }
    virtual bool wasPressedSinceFrame() const { return false; }
    virtual bool wasReleasedSinceFrame() const { return false; }
    virtual bool wasDoublePressed() const { return false; }
    virtual bool isHeld() const { return false; }
    virtual bool isDoubleHeld() const { return false; }
    virtual float getHeldTime() const { return 0.0f; }
    virtual float getHeldGameTime() const { return 0.0f; }
    virtual float getDoubleHeldTime() const { return 0.0f; }
    virtual float getDoubleHeldGameTime() const { return 0.0f; }
    virtual float getValue() const { return 0.0f; }
    virtual float getValueTime() const { return 0.0f; }
    virtual float getValueGameTime() const { return 0.0f; }

    const InputSource& getSource() const { return source; }

    // Seconds from one millisecond stamp to a later one (unsigned 32-bit difference).
    static float secondsBetween(uint32_t earlier, uint32_t later)
    {
        return static_cast<float>(later - earlier) * 0.001f;
    }

protected:
    const InputDeviceManager& devices() const { return *context->devices; }
    const InputClock& clock() const { return *context->clock; }

    const InputContext* context;
    InputSource source;
};

class DigitalBinding : public InputBinding
{
public:
    using InputBinding::InputBinding;

    void clearState() override;
    bool wasPressed() const override { return pressed; }
    bool wasReleased() const override { return released; }
    bool wasPressedSinceFrame() const override;
    bool wasReleasedSinceFrame() const override;
    bool wasDoublePressed() const override { return doublePressed; }
    bool isHeld() const override { return held; }
    bool isDoubleHeld() const override { return doubleHeld; }
    float getHeldTime() const override;
    float getHeldGameTime() const override;
    float getDoubleHeldTime() const override;
    float getDoubleHeldGameTime() const override;

    // Takes the input's current state; every digital kind's poll calls it.
    virtual void feed(bool down);

protected:
    uint32_t pressTime = 0;
    uint32_t releaseTime = 0;
    uint32_t pressGameTime = 0;
    uint32_t releaseGameTime = 0;
    // One more than the clock's frame number at the last press and release; 0 for none. A press
    // is "since frame" while no frame has been handed over after the capture that saw it.
    uint32_t pressFrame = 0;
    uint32_t releaseFrame = 0;
    bool pressed = false;
    bool doublePressed = false;
    bool released = false;
    bool held = false;
    bool doubleHeld = false;
    // Cleared, and not yet read since: an input found down then is held, not pressed.
    bool settling = false;
};

class AnalogBinding : public InputBinding
{
public:
    AnalogBinding(const InputContext* context, const InputSource& source, float sensitivity = 0.25f);

    void clearState() override;
    void write(XmlElement* element) const override;  // "Sensitivity"; each kind writes the rest
    void poll() override {}
    float getSensitivity() const override { return sensitivity; }
    void setSensitivity(float value) override;
    float getValue() const override { return value; }
    float getValueTime() const override;
    float getValueGameTime() const override;

    virtual void setValue(float x);
    virtual void rampUp(float rate);
    virtual void rampDown(float rate);
    virtual void rampUpUnclamped(float rate);
    virtual void rampDownQuadratic(float rate);
    virtual void markValueStart();

    float getMultiplier() const { return multiplier; }
    float getRawValue() const { return rawValue; }

protected:
    // Reads "Sensitivity" from a profile element (missing: 0.25).
    static float readSensitivity(const XmlElement* element);

    float value = 0.0f;
    float rawValue = 0.0f;
    float upBase = 0.0f;
    float downBase = 0.0f;
    float sensitivity = 0.25f;
    float multiplier = 1.0f;
    uint32_t upStart = 0;
    uint32_t downStart = 0;
    uint32_t markTime = 0;
    uint32_t markGameTime = 0;
};
