/*
 * Keeps the press state of digital bindings and the value of analog ones, both timed by clock
 * stamps. A digital reading goes to feed, which sets the flags and stamps the queries read later.
 * Analog bindings use setValue or a ramp, and a ramp recomputes the value from its start stamp and
 * base instead of adding a step per poll. A start stamp of 0 means no ramp that way, and starting
 * one direction clears the other.
 */
#include "GameEngine/Managers/Subsystems/Input/InputBinding.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>

void DigitalBinding::clearState()
{
    pressTime = releaseTime = pressGameTime = releaseGameTime = 0;
    pressFrame = releaseFrame = 0;
    pressed = doublePressed = released = held = doubleHeld = false;
    settling = true;
}

bool DigitalBinding::wasPressedSinceFrame() const
{
    // A press during frame 10 stores 11, so this is true while the clock says 10 and false from 11
    // on.
    return pressFrame > clock().frameNumber();
}

bool DigitalBinding::wasReleasedSinceFrame() const
{
    return releaseFrame > clock().frameNumber();
}

float DigitalBinding::getHeldTime() const
{
    return held ? secondsBetween(pressTime, clock().realMs()) : 0.0f;
}

float DigitalBinding::getHeldGameTime() const
{
    return held ? secondsBetween(pressGameTime, clock().gameMs()) : 0.0f;
}

float DigitalBinding::getDoubleHeldTime() const
{
    return doubleHeld ? secondsBetween(pressTime, clock().realMs()) : 0.0f;
}

float DigitalBinding::getDoubleHeldGameTime() const
{
    return doubleHeld ? secondsBetween(pressGameTime, clock().gameMs()) : 0.0f;
}

void DigitalBinding::feed(bool down)
{
    const uint32_t now = clock().realMs();
    if (settling)
    {
        // The first reading after a clear (a new state, play resumed): an input already down was
        // pressed for what came before, and reads as held from now on, not as a press of its own.
        // Otherwise a press that switched the state, still down at the new state's first capture,
        // acted on that state too.
        settling = false;
        if (down)
        {
            held = true;
            pressTime = now;
            pressGameTime = clock().gameMs();
            return;
        }
    }
    if (down)
    {
        if (held)
        {
            // A press lasts for one reading; the next one that finds the input still down leaves
            // only the held state.
            pressed = false;
            doublePressed = false;
            return;
        }
        pressed = true;
        released = false;
        // Measured from press to press: presses at 1000 and 1400 ms make a double press, at 1000
        // and 1500 ms they do not.
        doublePressed = doubleHeld = (now - pressTime) < 500u;
        held = true;
        pressTime = now;
        pressGameTime = clock().gameMs();
        pressFrame = clock().frameNumber() + 1;
        return;
    }
    if (held)
    {
        pressed = doublePressed = false;
        released = true;
        held = doubleHeld = false;
        releaseTime = now;
        releaseGameTime = clock().gameMs();
        releaseFrame = clock().frameNumber() + 1;
        return;
    }
    released = false;
}

AnalogBinding::AnalogBinding(const InputContext* context, const InputSource& source, float sensitivity)
    : InputBinding(context, source)
{
    setSensitivity(sensitivity);
}

float AnalogBinding::readSensitivity(const XmlElement* element)
{
    float value = 0.25f;
    if (element)
        element->queryFloatAttribute("Sensitivity", &value);
    return value;
}

void AnalogBinding::clearState()
{
    value = rawValue = upBase = downBase = 0.0f;
    upStart = downStart = markTime = markGameTime = 0;
}

void AnalogBinding::write(XmlElement* element) const
{
    element->setFloatAttribute("Sensitivity", sensitivity);
}

void AnalogBinding::setSensitivity(float s)
{
    sensitivity = s;
    // Two straight lines meet at 0.25, where the multiplier is 1: 0.125 gives 0.5, 0.625 gives
    // 5.5, and 1 or more gives 10.
    if (s >= 0.25f)
        multiplier = 1.0f + 9.0f * (std::min(s, 1.0f) - 0.25f) / 0.75f;
    else
        multiplier = 4.0f * std::max(s, 0.0f);
}

float AnalogBinding::getValueTime() const
{
    return value * secondsBetween(markTime, clock().realMs());
}

float AnalogBinding::getValueGameTime() const
{
    return value * secondsBetween(markGameTime, clock().gameMs());
}

void AnalogBinding::setValue(float x)
{
    if (x == value)
        return;
    // Marked only on leaving 0, so value times run from the start of the deflection and not from
    // its latest change.
    if (value == 0.0f)
        markValueStart();
    value = std::clamp(x, 0.0f, 1.0f);
}

void AnalogBinding::markValueStart()
{
    const InputClock& c = clock();
    markTime = c.inputCaptureRealMs();
    // Game time is moved back by the gap since the capture: game 5000, real 10000 and capture 9990
    // give 4990.
    markGameTime = c.gameMs() + c.inputCaptureRealMs() - c.realMs();
}

void AnalogBinding::rampUp(float rate)
{
    if (value == 0.0f)
        markValueStart();
    if (upStart == 0)
    {
        downStart = 0;
        upStart = clock().inputCaptureRealMs();
        upBase = value;
    }
    // With base 0.2, rate 0.4 and multiplier 1, half a second gives 0.4. A changed rate applies to
    // the whole time since upStart.
    value = std::min(secondsBetween(upStart, clock().realMs()) * (multiplier * rate) + upBase, 1.0f);
}

void AnalogBinding::rampDown(float rate)
{
    if (downStart == 0)
    {
        upStart = 0;
        downStart = clock().inputCaptureRealMs();
        downBase = value;
    }
    value = std::max(downBase - secondsBetween(downStart, clock().realMs()) * (multiplier * rate), 0.0f);
}

void AnalogBinding::rampUpUnclamped(float rate)
{
    if (rawValue == 0.0f)
        markValueStart();
    if (upStart == 0)
    {
        downStart = 0;
        upStart = clock().inputCaptureRealMs();
        // The raw value may have passed 1, so the base is clamped.
        upBase = std::clamp(rawValue, 0.0f, 1.0f);
    }
    rawValue = secondsBetween(upStart, clock().realMs()) * (multiplier * rate) + upBase;
    value = std::min(rawValue, 1.0f);
}

void AnalogBinding::rampDownQuadratic(float rate)
{
    if (downStart == 0)
    {
        upStart = 0;
        downStart = clock().inputCaptureRealMs();
        downBase = std::clamp(rawValue, 0.0f, 1.0f);
    }
    const float t = secondsBetween(downStart, clock().realMs());
    // The drop grows with the square of time: at multiplier 1 and rate 4, 0.04 after 0.1 s and 1
    // after 0.5 s.
    rawValue = std::max(downBase - multiplier * rate * t * t, 0.0f);
    value = std::min(rawValue, 1.0f);
}
