#pragma once
// The twelve binding kinds, numbered by the profile attribute "InputClassType" 0 to 11.
// Kinds 0 to 4 are digital, 5 to 11 analog. Kinds 2, 3 and 4 turn an analog reading into
// presses by wrapping an analog binding; kinds 8, 10 and 11 build a value from wrapped bindings.

#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"

#include <memory>

class XmlElement;

// Kind 0: a key, a mouse button or a joystick button.
class ButtonBinding : public DigitalBinding
{
public:
    ButtonBinding(const InputContext* context, int device, int button);
    ButtonBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
    void poll() override;
};

// Kind 1: a joystick POV direction.
class PovBinding : public DigitalBinding
{
public:
    PovBinding(const InputContext* context, int device, int pov, int direction, bool diagonalsAllowed);
    PovBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
    void poll() override;
    bool getDiagonalsAllowed() const { return diagonalsAllowed; }

private:
    bool diagonalsAllowed;
};

class MouseAxisBinding;

// Kinds 2 and 3: a wrapped analog reading acting as a button. The press starts when the value
// reaches the on threshold and lasts until it falls to the off threshold.
class AnalogButtonBinding : public DigitalBinding
{
public:
    ~AnalogButtonBinding() override;
    void poll() override;
    virtual float getOnThreshold() const { return 0.75f; }
    virtual float getOffThreshold() const { return 0.5f; }

protected:
    // Takes ownership of the wrapped binding.
    AnalogButtonBinding(const InputContext* context, const InputSource& source, AnalogBinding* wrapped);

private:
    bool latch = false;
    std::unique_ptr<AnalogBinding> wrapped;
};

// Kind 2: a joystick axis acting as a button.
class AxisButtonBinding : public AnalogButtonBinding
{
public:
    AxisButtonBinding(const InputContext* context, int device, int axis, int axisMode);
    AxisButtonBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
};

// Kind 3: a joystick slider acting as a button.
class SliderButtonBinding : public AnalogButtonBinding
{
public:
    SliderButtonBinding(const InputContext* context, int device, int slider, int sliderMode);
    SliderButtonBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
};

// Kind 4: a mouse movement acting as a short tap.
class MouseAxisButtonBinding : public DigitalBinding
{
public:
    MouseAxisButtonBinding(const InputContext* context, int device, int axis, int axisMode);
    MouseAxisButtonBinding(const InputContext* context, const XmlElement* element);
    ~MouseAxisButtonBinding() override;
    void write(XmlElement* element) const override;
    void poll() override;
    virtual void buildNestedBinding();

private:
    bool latch = false;
    uint32_t nextTime = 0;
    std::unique_ptr<MouseAxisBinding> wrapped;
};

// Kind 5: a joystick axis with dead zone, climbing towards its deflection.
class AxisBinding : public AnalogBinding
{
public:
    AxisBinding(const InputContext* context, int device, int axis, int axisMode, float increasingFactor,
                float decreasingFactor, float deadZone);
    AxisBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
    void poll() override;

private:
    float increasingFactor = 0.4f;
    float decreasingFactor = 2.8f;
    float deadZone = 0.2f;
};

// Kind 6: a joystick slider, value = reading to the fourth power.
class SliderBinding : public AnalogBinding
{
public:
    SliderBinding(const InputContext* context, int device, int slider, int sliderMode);
    SliderBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
    void poll() override;
};

// Kind 7: mouse motion on an axis.
class MouseAxisBinding : public AnalogBinding
{
public:
    MouseAxisBinding(const InputContext* context, int device, int axis, int axisMode, float increasingFactor,
                     float decreasingFactor);
    MouseAxisBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
    void poll() override;

private:
    float increasingFactor = 0.4f;
    float decreasingFactor = 4.0f;
};

// Kind 8: a throttle that holds its level while the wrapped input rests in the middle.
class AxisThrottleBinding : public AnalogBinding
{
public:
    // Takes ownership of the wrapped binding.
    AxisThrottleBinding(const InputContext* context, AnalogBinding* wrapped, float increasingFactor,
                        float decreasingFactor, float sensitivity = 0.25f);
    ~AxisThrottleBinding() override;
    void write(XmlElement* element) const override;
    void poll() override;

private:
    std::unique_ptr<AnalogBinding> wrapped;
    float increasingFactor;
    float decreasingFactor;
};

// Kind 9: the value integrates mouse motion.
class MouseStoredAxisBinding : public AnalogBinding
{
public:
    MouseStoredAxisBinding(const InputContext* context, const XmlElement* element);
    void write(XmlElement* element) const override;
    void poll() override;

private:
    float increasingFactor = 0.0f;
    float decreasingFactor = 0.0f;
    float storageMultiplier = 0.0f;
};

// Kind 10: a button that ramps the value up while held and down otherwise.
class ButtonRampBinding : public AnalogBinding
{
public:
    ButtonRampBinding(const InputContext* context, DigitalBinding* wrapped, float increasingFactor,
                      float decreasingFactor, float sensitivity = 0.25f);
    ~ButtonRampBinding() override;
    void write(XmlElement* element) const override;
    void poll() override;

private:
    std::unique_ptr<DigitalBinding> wrapped;
    float increasingFactor;
    float decreasingFactor;
};

// Kind 11: one button ramps up, another ramps down; neither held keeps the value.
class TwoButtonRampBinding : public AnalogBinding
{
public:
    TwoButtonRampBinding(const InputContext* context, DigitalBinding* increase, DigitalBinding* decrease,
                         float increasingFactor, float decreasingFactor, float sensitivity = 0.25f);
    ~TwoButtonRampBinding() override;
    void write(XmlElement* element) const override;
    void poll() override;

private:
    std::unique_ptr<DigitalBinding> increase;
    std::unique_ptr<DigitalBinding> decrease;
    float increasingFactor;
    float decreasingFactor;
};

// Builds the binding an "Input" element names, when its "InputClassType" lies in
// [firstKind, lastKind]; null when it does not, or when a wrapper misses its wrapped element.
InputBinding* readInputBinding(const InputContext* context, const XmlElement* element, int firstKind = 0,
                               int lastKind = 11);
