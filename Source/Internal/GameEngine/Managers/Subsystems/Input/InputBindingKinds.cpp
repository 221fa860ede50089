/*
 * Implements the concrete bindings: each poll takes a device reading, shapes it by the source's
 * mode, and passes it to feed for a press state or to a ramp or setValue for an analog value. Some
 * kinds wrap another binding and poll it first, so that they work on its fresh state. The write
 * methods store a kind number with the kind's settings, and readInputBinding uses that number to
 * build the same kind again, calling itself for wrapped bindings stored as child elements.
 */
#include "GameEngine/Managers/Subsystems/Input/InputBindingKinds.h"

#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputDeviceManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <cmath>
#include <string>

namespace
{
int readInt(const XmlElement* element, const char* name, int fallback = 0)
{
    // The fallback is set before the query, so it is what remains when the query stores nothing,
    // as with a missing attribute.
    int value = fallback;
    element->queryIntAttribute(name, &value);
    return value;
}

float readFloat(const XmlElement* element, const char* name, float fallback = 0.0f)
{
    float value = fallback;
    element->queryFloatAttribute(name, &value);
    return value;
}

// The source a profile element names: "Device", then the index and mode under the kind's names.
InputSource readSource(const XmlElement* element, int sourceKind, const char* indexName, const char* modeName)
{
    return InputSource(readInt(element, "Device"), sourceKind, readInt(element, indexName), readInt(element, modeName));
}

// "InputClassType" and "Device", then the index and (when named) the mode under the kind's names.
void writeSource(XmlElement* element, int classType, const InputSource& source, const char* indexName,
                 const char* modeName)
{
    element->setIntAttribute("InputClassType", classType);
    element->setIntAttribute("Device", source.device);
    element->setIntAttribute(indexName, source.index);
    if (modeName)
        element->setIntAttribute(modeName, source.mode);
}

void writeFactors(XmlElement* element, float increasingFactor, float decreasingFactor)
{
    element->setFloatAttribute("IncreasingFactor", increasingFactor);
    element->setFloatAttribute("DecreasingFactor", decreasingFactor);
}

// A ramp's rate while its button is held: doubled while the button is double-held.
float heldRate(const DigitalBinding& button, float factor)
{
    // The ramps multiply their rate by the whole time since the ramp began, so the doubling counts
    // from the ramp's start and not just from the current poll.
    return button.isDoubleHeld() ? 2.0f * factor : factor;
}

// A wrapper kind (8, 10, 11) around its already read wrapped bindings, with the wrapper's factors.
template <typename Binding, typename... Wrapped>
InputBinding* newWrapperBinding(const InputContext* context, const XmlElement* element, Wrapped*... wrapped)
{
    // The wrapped bindings pass to the new wrapper as raw pointers, so the caller must have given
    // up its own hold on them and checked them for null. Missing factors read as 0, which leaves
    // the ramp flat.
    return new Binding(context, wrapped..., readFloat(element, "IncreasingFactor"),
                       readFloat(element, "DecreasingFactor"), readFloat(element, "Sensitivity", 0.25f));
}

XmlElement* addChild(XmlElement* element, const char* name)
{
    XmlElement* child = new XmlElement(name);
    element->linkEndChild(child);
    return child;
}

// Relative mouse motion of an axis scaled to the screen: 0 X and 1 Y by the height, 2 the wheel.
float mouseMotion(const InputDeviceManager& devices, const MouseReading& mouse, int axis)
{
    // Both axes are divided by the height, so equal hand movement counts equally in X and Y: 54
    // units on a 1080 high screen give 0.05. A height of 0 or less becomes 1 to keep the division
    // valid.
    const float height = static_cast<float>(devices.getResolutionY() > 0 ? devices.getResolutionY() : 1);
    switch (axis)
    {
    case 0: return static_cast<float>(mouse.x.rel) / height;
    case 1: return static_cast<float>(mouse.y.rel) / height;
    case 2: return static_cast<float>(mouse.z.rel) / 80.0f;
    default: return 0.0f;
    }
}
}

// ---- Kind 0 ----

ButtonBinding::ButtonBinding(const InputContext* context, int device, int button)
    : DigitalBinding(context, InputSource(device, InputSource::buttonKind, button, -1))
{
}

// Missing attributes read as 0. The mode is not stored in the profile, because the constructor
// called here sets it to -1 for every button.
ButtonBinding::ButtonBinding(const InputContext* context, const XmlElement* element)
    : ButtonBinding(context, readInt(element, "Device"), readInt(element, "Button"))
{
}

void ButtonBinding::write(XmlElement* element) const
{
    writeSource(element, 0, source, "Button", nullptr);
}

void ButtonBinding::poll()
{
    // An absent keyboard or mouse reads as nothing down; an absent joystick feeds nothing.
    if (source.device == InputSource::keyboardDevice)
    {
        feed(devices().isKeyDown(source.index));
    }
    else if (source.device == InputSource::mouseDevice)
    {
        const MouseReading* mouse = devices().getMouse();
        feed(mouse && mouse->isButtonDown(source.index));
    }
    else if (const JoystickReading* joystick = devices().getJoystick(source.device))
    {
        // The index comes from the profile and may exceed what the connected joystick has, so it
        // is checked before the vector is read.
        if (source.index >= 0 && source.index < static_cast<int>(joystick->buttons.size()))
            feed(joystick->buttons[source.index]);
    }
}

// ---- Kind 1 ----

PovBinding::PovBinding(const InputContext* context, int device, int pov, int direction, bool diagonalsAllowed)
    : DigitalBinding(context, InputSource(device, InputSource::povKind, pov, direction)),
      diagonalsAllowed(diagonalsAllowed)
{
}

PovBinding::PovBinding(const InputContext* context, const XmlElement* element)
    : PovBinding(context, readInt(element, "Device"), readInt(element, "POV"), readInt(element, "Direction"),
                 readInt(element, "DiagonalsAllowed") != 0)
{
}

void PovBinding::write(XmlElement* element) const
{
    writeSource(element, 1, source, "POV", "Direction");
    element->setIntAttribute("DiagonalsAllowed", diagonalsAllowed ? 1 : 0);
}

void PovBinding::poll()
{
    const JoystickReading* joystick = devices().getJoystick(source.device);
    if (!joystick || source.index < 0 || source.index >= static_cast<int>(joystick->povs.size()))
        return;
    const int direction = joystick->povs[source.index];
    // Directions are compared as bits. For a binding on direction 1, a reading of 3 counts as down
    // when diagonals are allowed, since 3 & 1 is not 0, but not otherwise, since 3 differs from 1.
    feed(diagonalsAllowed ? (direction & source.mode) != 0 : direction == source.mode);
}

// ---- Kinds 2 and 3 ----

AnalogButtonBinding::AnalogButtonBinding(const InputContext* context, const InputSource& source,
                                         AnalogBinding* wrappedBinding)
    : DigitalBinding(context, source), wrapped(wrappedBinding)
{
}

AnalogButtonBinding::~AnalogButtonBinding() = default;

void AnalogButtonBinding::poll()
{
    // The wrapped binding is polled only from here, so its value must be refreshed before it is
    // compared.
    wrapped->poll();
    const float v = wrapped->getValue();
    // Two thresholds keep a value that trembles around one limit from producing repeated presses.
    // If they were 0.6 and 0.4, a value rising to 0.6 would switch on, 0.5 would keep the last
    // state, and only 0.4 would switch off.
    if (v >= getOnThreshold())
        latch = true;
    else if (v <= getOffThreshold())
        latch = false;
    // Fed on each poll even when the latch has not changed, because feed needs the repeated
    // reading to end the pressed and released flags.
    feed(latch);
}

AxisButtonBinding::AxisButtonBinding(const InputContext* context, int device, int axis, int axisMode)
    : AnalogButtonBinding(context, InputSource(device, InputSource::axisKind, axis, axisMode),
                          new AxisBinding(context, device, axis, axisMode, 100.0f, 100.0f, 0.05f))
{
}

// Only the source is read, as the constructor called here fixes the wrapped axis: factors of 100
// let its value cross the full range in 10 ms or less, so the button follows the stick almost at
// once, with a dead zone of 0.05.
AxisButtonBinding::AxisButtonBinding(const InputContext* context, const XmlElement* element)
    : AxisButtonBinding(context, readInt(element, "Device"), readInt(element, "Axis"), readInt(element, "AxisMode"))
{
}

void AxisButtonBinding::write(XmlElement* element) const
{
    writeSource(element, 2, source, "Axis", "AxisMode");
}

SliderButtonBinding::SliderButtonBinding(const InputContext* context, int device, int slider, int sliderMode)
    : AnalogButtonBinding(context, InputSource(device, InputSource::sliderKind, slider, sliderMode),
                          new SliderBinding(context, device, slider, sliderMode))
{
}

// The wrapped slider reports the fourth power of its deflection, so the thresholds act on that
// curve: half deflection arrives as 0.0625.
SliderButtonBinding::SliderButtonBinding(const InputContext* context, const XmlElement* element)
    : SliderButtonBinding(context, readInt(element, "Device"), readInt(element, "Slider"),
                          readInt(element, "SliderMode"))
{
}

void SliderButtonBinding::write(XmlElement* element) const
{
    writeSource(element, 3, source, "Slider", "SliderMode");
}

// ---- Kind 4 ----

MouseAxisButtonBinding::MouseAxisButtonBinding(const InputContext* context, int device, int axis, int axisMode)
    : DigitalBinding(context, InputSource(device, InputSource::axisKind, axis, axisMode))
{
    buildNestedBinding();
}

MouseAxisButtonBinding::MouseAxisButtonBinding(const InputContext* context, const XmlElement* element)
    : MouseAxisButtonBinding(context, readInt(element, "Device"), readInt(element, "Axis"),
                             readInt(element, "AxisMode"))
{
}

MouseAxisButtonBinding::~MouseAxisButtonBinding() = default;

// Builds the mouse axis whose value the poll tests. The source must already be set, and the
// resolution is read once, here, so the factors keep the screen size of that moment.
void MouseAxisButtonBinding::buildNestedBinding()
{
    float x = 1.0f;
    if (source.index == 0)
        x = static_cast<float>(devices().getResolutionX());
    else if (source.index == 1)
        x = static_cast<float>(devices().getResolutionY());
    else if (source.index == 2)
        x = 80.0f;
    // The increasing factor undoes the scaling in mouseMotion, so that small motion is enough for
    // a press: on axis 1 at height 1080, one unit gives a rate of (100 / 1080 + 1) * 1080 = 1180
    // per second, which fills the value in under 1 ms. The decrease is 100 times stronger to empty
    // it within a few milliseconds.
    wrapped.reset(new MouseAxisBinding(context, source.device, source.index, source.mode, x, 100.0f * x));
}

void MouseAxisButtonBinding::write(XmlElement* element) const
{
    writeSource(element, 4, source, "Axis", "AxisMode");
}

void MouseAxisButtonBinding::poll()
{
    wrapped->poll();
    // A mouse has no resting position that would end a press, so the press is ended here once it
    // has lasted over 0.1 s. Clearing the latch keeps the later polls from pressing again before
    // the next sampling.
    if (getHeldTime() > 0.1f)
    {
        feed(false);
        latch = false;
        return;
    }
    const uint32_t now = clock().realMs();
    // The value is sampled only after nextTime, and both outcomes below set it 300 ms ahead. A
    // press at 1000 ms therefore ends soon after 1100, and the next can come only after 1300, so
    // one sweep of the mouse does not become a burst of presses.
    if (now > nextTime)
    {
        const float v = wrapped->getValue();
        if (v >= 1.0f)
        {
            feed(true);
            latch = true;
            nextTime = now + 300;
            return;
        }
        if (v <= 0.0f)
        {
            feed(false);
            latch = false;
            nextTime = now + 300;
            return;
        }
    }
    // Between samplings, or with a value strictly between 0 and 1, the last decision is repeated,
    // which turns a fresh press into a held one.
    feed(latch);
}

// ---- Kind 5 ----

AxisBinding::AxisBinding(const InputContext* context, int device, int axis, int axisMode, float increasingFactor,
                         float decreasingFactor, float deadZone)
    : AnalogBinding(context, InputSource(device, InputSource::axisKind, axis, axisMode)),
      increasingFactor(increasingFactor), decreasingFactor(decreasingFactor), deadZone(deadZone)
{
}

// The defaults suit a stick that builds up slowly and lets go quickly. At multiplier 1, full
// deflection doubles 0.4 to 0.8 and takes 1.25 s from 0 to 1, while 2.8 brings it back in about
// 0.36 s.
AxisBinding::AxisBinding(const InputContext* context, const XmlElement* element)
    : AnalogBinding(context, readSource(element, InputSource::axisKind, "Axis", "AxisMode"), readSensitivity(element)),
      increasingFactor(readFloat(element, "IncreasingFactor", 0.4f)),
      decreasingFactor(readFloat(element, "DecreasingFactor", 2.8f)), deadZone(readFloat(element, "DeadZone", 0.2f))
{
}

void AxisBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    writeSource(element, 5, source, "Axis", "AxisMode");
    writeFactors(element, increasingFactor, decreasingFactor);
    element->setFloatAttribute("DeadZone", deadZone);
}

void AxisBinding::poll()
{
    const JoystickReading* joystick = devices().getJoystick(source.device);
    // An absent joystick or an index outside its axes leaves the value and its ramp untouched.
    if (!joystick || source.index < 0 || source.index >= static_cast<int>(joystick->axes.size()))
        return;
    float c = static_cast<float>(joystick->axes[source.index]) / 32767.0f;
    // The dead zone works at both ends: with 0.2, a reading of 0.15 becomes 0 and 0.85 becomes 1,
    // so a stick that cannot quite reach its limit still gives full value. The snap also brings
    // -32768, slightly beyond -1, back to -1.
    if (std::fabs(c) < deadZone)
        c = 0.0f;
    else if (std::fabs(c) > 1.0f - deadZone)
        c = c >= 0.0f ? 1.0f : -1.0f;
    // Modes 0 and 1 use the positive or negative half of the travel. Modes 2 and 3 spread the
    // whole travel over 0 to 1, upwards or reversed, so that a centred stick gives 0.5.
    switch (source.mode)
    {
    case 0:
        if (c < 0.0f)
        {
            rampDown(decreasingFactor);
            return;
        }
        break;
    case 1: c = c < 0.0f ? -c : 0.0f; break;
    case 2: c = (c + 1.0f) / 2.0f; break;
    case 3: c = (1.0f - c) / 2.0f; break;
    default: break;
    }
    if (c > 0.0f)
    {
        // Deflection sets both the speed and the ceiling. At 0.5 the rate is 1.5 times the factor
        // and the value stops at 0.5. The ceiling is applied again on each poll because rampUp
        // recomputes from the ramp's start and would go past it; easing the stick back lowers the
        // value at once.
        rampUp((c + 1.0f) * increasingFactor);
        if (value > c)
            setValue(c);
    }
    else
    {
        rampDown(decreasingFactor);
    }
}

// ---- Kind 6 ----

SliderBinding::SliderBinding(const InputContext* context, int device, int slider, int sliderMode)
    : AnalogBinding(context, InputSource(device, InputSource::sliderKind, slider, sliderMode))
{
}

SliderBinding::SliderBinding(const InputContext* context, const XmlElement* element)
    : AnalogBinding(context, readSource(element, InputSource::sliderKind, "Slider", "SliderMode"),
                    readSensitivity(element))
{
}

void SliderBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    writeSource(element, 6, source, "Slider", "SliderMode");
}

void SliderBinding::poll()
{
    const JoystickReading* joystick = devices().getJoystick(source.device);
    if (!joystick || source.index < 0 || source.index >= static_cast<int>(joystick->sliders.size()))
        return;
    // Each slider entry holds two readings: modes 0 to 3 use the first, and modes 4 to 7 treat the
    // second in the same four ways.
    const float f = static_cast<float>(joystick->sliders[source.index].first) / 32767.0f;
    const float g = static_cast<float>(joystick->sliders[source.index].second) / 32767.0f;
    float r = 0.0f;
    switch (source.mode)
    {
    case 0: r = f >= 0.0f ? f : 0.0f; break;
    case 1: r = f <= 0.0f ? f : 0.0f; break;
    case 2: r = (f + 1.0f) / 2.0f; break;
    case 3: r = (1.0f - f) / 2.0f; break;
    case 4: r = g >= 0.0f ? g : 0.0f; break;
    case 5: r = g <= 0.0f ? g : 0.0f; break;
    case 6: r = (g + 1.0f) / 2.0f; break;
    case 7: r = (1.0f - g) / 2.0f; break;
    default: break;
    }
    // The fourth power gives fine control near rest: 0.5 becomes 0.0625 and 0.9 about 0.66. Being
    // even, it also drops the sign, which is why modes 1 and 5 can pass negative readings. The
    // value is set directly, without a ramp.
    setValue(r * r * r * r);
}

// ---- Kind 7 ----

MouseAxisBinding::MouseAxisBinding(const InputContext* context, int device, int axis, int axisMode,
                                   float increasingFactor, float decreasingFactor)
    : AnalogBinding(context, InputSource(device, InputSource::axisKind, axis, axisMode)),
      increasingFactor(increasingFactor), decreasingFactor(decreasingFactor)
{
}

MouseAxisBinding::MouseAxisBinding(const InputContext* context, const XmlElement* element)
    : AnalogBinding(context, readSource(element, InputSource::axisKind, "Axis", "AxisMode"), readSensitivity(element)),
      increasingFactor(readFloat(element, "IncreasingFactor", 0.4f)),
      decreasingFactor(readFloat(element, "DecreasingFactor", 4.0f))
{
}

void MouseAxisBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    writeSource(element, 7, source, "Axis", "AxisMode");
    writeFactors(element, increasingFactor, decreasingFactor);
}

void MouseAxisBinding::poll()
{
    const MouseReading* mouse = devices().getMouse();
    // Without a mouse the value stays as it was; it does not ramp down.
    if (!mouse)
        return;
    float x = mouseMotion(devices(), *mouse, source.index);
    if (source.mode == 0)
    {
        if (x < 0.0f)
        {
            rampDownQuadratic(decreasingFactor);
            return;
        }
    }
    else if (source.mode == 1)
    {
        x = x < 0.0f ? -x : 0.0f;
    }
    // Faster motion ramps faster: 0.05 of the screen height gives 6 times the increasing factor.
    // The raw value may pass 1, but both ramps start from a base clamped to 1, so a long sweep
    // does not delay the fall that follows.
    if (x > 0.0f)
        rampUpUnclamped((100.0f * x + 1.0f) * increasingFactor);
    else
        rampDownQuadratic(decreasingFactor);
}

// ---- Kind 8 ----

AxisThrottleBinding::AxisThrottleBinding(const InputContext* context, AnalogBinding* wrappedBinding,
                                         float increasingFactor, float decreasingFactor, float sensitivity)
    : AnalogBinding(context, wrappedBinding->getSource(), sensitivity), wrapped(wrappedBinding),
      increasingFactor(increasingFactor), decreasingFactor(decreasingFactor)
{
}

AxisThrottleBinding::~AxisThrottleBinding() = default;

void AxisThrottleBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    element->setIntAttribute("InputClassType", 8);
    // The wrapped binding writes its own kind and settings into the child, which readInputBinding
    // later reads as a complete binding.
    wrapped->write(addChild(element, "InputAxis"));
    writeFactors(element, increasingFactor, decreasingFactor);
}

void AxisThrottleBinding::poll()
{
    wrapped->poll();
    // The wrapped range 0 to 1 becomes -1 to 1, so a wrapped value of 0.5 is neutral. Neither
    // branch runs there, and the throttle keeps its setting when the stick is let go.
    const float a = (wrapped->getValue() - 0.5f) * 2.0f;
    // Pushing forward only raises the value, up to the deflection: a wrapped 0.8 gives 0.6, and
    // the throttle climbs to 0.6. A smaller push afterwards changes nothing.
    if (a > 0.0f && a > value)
    {
        rampUp(increasingFactor);
        if (value >= a)
            setValue(a);
    }
    else if (a < 0.0f)
    {
        // Pulling back only lowers the value, down to this target: a wrapped 0.2 gives -0.6 and a
        // target of 0.4, and only a full pull reaches 0.
        const float t = a + 1.0f;
        if (t < value)
        {
            rampDown(decreasingFactor);
            if (value <= t)
                setValue(t);
        }
    }
}

// ---- Kind 9 ----

MouseStoredAxisBinding::MouseStoredAxisBinding(const InputContext* context, const XmlElement* element)
    : AnalogBinding(context, readSource(element, InputSource::axisKind, "Axis", "AxisMode"), readSensitivity(element)),
      increasingFactor(readFloat(element, "IncreasingFactor")), decreasingFactor(readFloat(element, "DecreasingFactor")),
      storageMultiplier(readFloat(element, "InputStorageMultiplier"))
{
}

void MouseStoredAxisBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    writeSource(element, 9, source, "Axis", "AxisMode");
    writeFactors(element, increasingFactor, decreasingFactor);
    element->setFloatAttribute("InputStorageMultiplier", storageMultiplier);
}

void MouseStoredAxisBinding::poll()
{
    const MouseReading* mouse = devices().getMouse();
    if (!mouse)
        return;
    float x = mouseMotion(devices(), *mouse, source.index);
    if (source.mode == 3)
        x = -x;
    // The motion is added to the stored value and setValue keeps the sum within 0 to 1. With a
    // factor of 2, moving 0.05 of the screen height adds 0.1, and a still mouse leaves the value
    // alone. In the second branch x is negative, so a positive factor lowers the value.
    if (x > 0.0f)
        setValue(value + increasingFactor * x);
    else if (x < 0.0f)
        setValue(value + decreasingFactor * x);
}

// ---- Kind 10 ----

ButtonRampBinding::ButtonRampBinding(const InputContext* context, DigitalBinding* wrappedBinding,
                                     float increasingFactor, float decreasingFactor, float sensitivity)
    : AnalogBinding(context, wrappedBinding->getSource(), sensitivity), wrapped(wrappedBinding),
      increasingFactor(increasingFactor), decreasingFactor(decreasingFactor)
{
}

ButtonRampBinding::~ButtonRampBinding() = default;

void ButtonRampBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    element->setIntAttribute("InputClassType", 10);
    wrapped->write(addChild(element, "InputButton"));
    writeFactors(element, increasingFactor, decreasingFactor);
}

void ButtonRampBinding::poll()
{
    // The button must be polled first, since its held and double-held flags choose the direction
    // and rate below.
    wrapped->poll();
    if (wrapped->isHeld())
        rampUp(heldRate(*wrapped, increasingFactor));
    else
        rampDown(decreasingFactor);
}

// ---- Kind 11 ----

TwoButtonRampBinding::TwoButtonRampBinding(const InputContext* context, DigitalBinding* increaseBinding,
                                           DigitalBinding* decreaseBinding, float increasingFactor,
                                           float decreasingFactor, float sensitivity)
    : AnalogBinding(context, increaseBinding->getSource(), sensitivity), increase(increaseBinding),
      decrease(decreaseBinding), increasingFactor(increasingFactor), decreasingFactor(decreasingFactor)
{
}

TwoButtonRampBinding::~TwoButtonRampBinding() = default;

void TwoButtonRampBinding::write(XmlElement* element) const
{
    AnalogBinding::write(element);
    element->setIntAttribute("InputClassType", 11);
    // The two buttons need separate child names, because readInputBinding finds each by its name
    // and rejects the binding if either is absent.
    increase->write(addChild(element, "InputButtonIncrease"));
    decrease->write(addChild(element, "InputButtonDecrease"));
    writeFactors(element, increasingFactor, decreasingFactor);
}

void TwoButtonRampBinding::poll()
{
    increase->poll();
    decrease->poll();
    // The tests are independent. With neither button held the value stays, unlike the
    // single-button ramp, which falls on release. With both held, each ramp clears the other's
    // start stamp, so both begin anew on the following polls and work against each other.
    if (increase->isHeld())
        rampUp(heldRate(*increase, increasingFactor));
    if (decrease->isHeld())
        rampDown(heldRate(*decrease, decreasingFactor));
}

// ---- Reading ----

InputBinding* readInputBinding(const InputContext* context, const XmlElement* element, int firstKind, int lastKind)
{
    // A missing element gives null without a log line; the wrapper cases below then report which
    // part they lacked. A returned binding is newly allocated and belongs to the caller.
    if (!element)
        return nullptr;
    const int kind = readInt(element, "InputClassType", 0);
    // The range is what makes the casts below valid: kinds 0 to 4 derive from DigitalBinding and 5
    // to 11 from AnalogBinding. An "InputAxis" without a kind reads as 0 and is rejected here,
    // before it could be cast to the wrong family.
    if (kind < firstKind || kind > lastKind)
    {
        logLine("Input profile: binding of unknown kind " + std::to_string(kind) + " skipped");
        return nullptr;
    }
    auto readDigital = [context](const XmlElement* child) {
        return static_cast<DigitalBinding*>(readInputBinding(context, child, 0, 4));
    };
    switch (kind)
    {
    case 0: return new ButtonBinding(context, element);
    case 1: return new PovBinding(context, element);
    case 2: return new AxisButtonBinding(context, element);
    case 3: return new SliderButtonBinding(context, element);
    case 4: return new MouseAxisButtonBinding(context, element);
    case 5: return new AxisBinding(context, element);
    case 6: return new SliderBinding(context, element);
    case 7: return new MouseAxisBinding(context, element);
    case 8:
    {
        // The range 5 to 11 includes the wrapper kinds, so a throttle may wrap another analog
        // wrapper, read by a further call.
        auto* wrapped = static_cast<AnalogBinding*>(
            readInputBinding(context, element->firstChildElement("InputAxis"), 5, 11));
        if (!wrapped)
        {
            logLine("Input profile: throttle binding without a valid \"InputAxis\" skipped");
            return nullptr;
        }
        return newWrapperBinding<AxisThrottleBinding>(context, element, wrapped);
    }
    case 9: return new MouseStoredAxisBinding(context, element);
    case 10:
    {
        DigitalBinding* wrapped = readDigital(element->firstChildElement("InputButton"));
        if (!wrapped)
        {
            logLine("Input profile: button ramp binding without a valid \"InputButton\" skipped");
            return nullptr;
        }
        return newWrapperBinding<ButtonRampBinding>(context, element, wrapped);
    }
    case 11:
    {
        // Held by unique_ptr until both are known to be valid, so that if one button fails, the
        // other is freed on the early return. After release the wrapper receives them.
        std::unique_ptr<DigitalBinding> up(readDigital(element->firstChildElement("InputButtonIncrease")));
        std::unique_ptr<DigitalBinding> down(readDigital(element->firstChildElement("InputButtonDecrease")));
        if (!up || !down)
        {
            logLine("Input profile: two-button ramp binding without both buttons skipped");
            return nullptr;
        }
        return newWrapperBinding<TwoButtonRampBinding>(context, element, up.release(), down.release());
    }
    // Kinds 0 to 11 have their own cases, so this is reached only if a caller passes a wider
    // range.
    default: return nullptr;
    }
}
