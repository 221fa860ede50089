#include "GameEngine/Managers/Subsystems/Input/InputBindingKinds.h"
#include "GameEngine/Managers/Subsystems/Input/InputDeviceManager.h"

#include <gtest/gtest.h>

namespace
{
struct Fixture : ::testing::Test
{
    InputDeviceManager devices;
    ManualInputClock clock;
    InputContext context{&devices, &clock};
    KeyboardReading& keyboard = devices.attachKeyboardReading();
    JoystickReading& joystick = devices.attachJoystickReading();

    Fixture()
    {
        joystick.buttons.assign(4, false);
        joystick.axes.assign(2, 0);
        joystick.povs.assign(1, 0);
        joystick.sliders.assign(1, {0, 0});
    }
    // One input pass: time moves, the binding polls, the capture stamp follows.
    void pass(InputBinding& binding, uint32_t ms)
    {
        clock.advance(ms);
        binding.poll();
        clock.captureStamp = clock.real;
    }
};
}

TEST_F(Fixture, DigitalPressStatesAndDoublePressWindow)
{
    ButtonBinding key(&context, -2, 30);
    keyboard.keys[30] = true;
    pass(key, 10);
    EXPECT_TRUE(key.wasPressed());
    EXPECT_FALSE(key.wasDoublePressed());
    pass(key, 10);
    EXPECT_FALSE(key.wasPressed());
    EXPECT_TRUE(key.isHeld());
    keyboard.keys[30] = false;
    pass(key, 10);
    EXPECT_TRUE(key.wasReleased());
    keyboard.keys[30] = true;
    pass(key, 479);  // 499 ms after the first press
    EXPECT_TRUE(key.wasDoublePressed());
    EXPECT_TRUE(key.isDoubleHeld());
    keyboard.keys[30] = false;
    pass(key, 10);
    keyboard.keys[30] = true;
    pass(key, 490);  // exactly 500 ms after the second press
    EXPECT_TRUE(key.wasPressed());
    EXPECT_FALSE(key.wasDoublePressed());
    EXPECT_NEAR(key.getHeldTime(), 0.0f, 1e-6f);
    clock.advance(250);
    EXPECT_NEAR(key.getHeldTime(), 0.25f, 1e-6f);
}

// "Since frame" follows the order of captures and frame hand-offs, not their milliseconds: a
// capture in the same millisecond as the hand-off before it still counts, and a hand-off in the
// same millisecond as the capture before it ends the press.
TEST_F(Fixture, PressAndReleaseSinceFrameFollowTheHandOffs)
{
    ButtonBinding key(&context, -2, 1);
    EXPECT_FALSE(key.wasPressedSinceFrame());
    EXPECT_FALSE(key.wasReleasedSinceFrame());

    clock.handOffFrame();
    keyboard.keys[1] = true;
    pass(key, 0);  // the same millisecond as the hand-off
    EXPECT_TRUE(key.wasPressedSinceFrame());
    pass(key, 3);  // still held: the press stays "since frame" until the next hand-off
    EXPECT_TRUE(key.wasPressedSinceFrame());
    clock.handOffFrame();
    EXPECT_FALSE(key.wasPressedSinceFrame());

    keyboard.keys[1] = false;
    pass(key, 0);
    EXPECT_TRUE(key.wasReleasedSinceFrame());
    EXPECT_FALSE(key.wasPressedSinceFrame());
    key.clearState();
    EXPECT_FALSE(key.wasReleasedSinceFrame());
}

// A key that switched the state (or resumed play) and is still down when the new state first
// reads input was pressed for the screen before: it reads as held there, not as a second press;
// let go and pressed again it is a press. A key up at that first reading is pressed as ever.
TEST_F(Fixture, AKeyStillDownAfterAClearIsHeldButNotPressedAgain)
{
    ButtonBinding key(&context, -2, 28);
    keyboard.keys[28] = true;
    pass(key, 10);
    ASSERT_TRUE(key.wasPressed());

    clock.handOffFrame();
    key.clearState();
    pass(key, 10);
    EXPECT_FALSE(key.wasPressed());
    EXPECT_FALSE(key.wasPressedSinceFrame());
    EXPECT_TRUE(key.isHeld());
    pass(key, 250);
    EXPECT_FALSE(key.wasPressed());
    EXPECT_NEAR(key.getHeldTime(), 0.25f, 1e-6f);

    keyboard.keys[28] = false;
    pass(key, 10);
    EXPECT_TRUE(key.wasReleased());
    keyboard.keys[28] = true;
    pass(key, 10);
    EXPECT_TRUE(key.wasPressed());

    keyboard.keys[28] = false;
    pass(key, 10);
    key.clearState();
    pass(key, 10);
    EXPECT_FALSE(key.isHeld());
    keyboard.keys[28] = true;
    pass(key, 10);
    EXPECT_TRUE(key.wasPressed());
}

TEST_F(Fixture, SensitivityMultiplierTable)
{
    const struct { float sensitivity, multiplier; } cases[] = {
        {0.1f, 0.4f}, {0.25f, 1.0f}, {0.625f, 5.5f}, {1.0f, 10.0f}, {2.0f, 10.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SliderBinding slider(&context, 0, 0, 0);
        slider.setSensitivity(c.sensitivity);
        EXPECT_NEAR(slider.getMultiplier(), c.multiplier, 1e-5f) << c.sensitivity;
    }
}

TEST_F(Fixture, RampsAndSetValue)
{
    SliderBinding b(&context, 0, 0, 0);
    b.setValue(1.7f);
    EXPECT_EQ(b.getValue(), 1.0f);
    b.setValue(0.2f);
    clock.captureStamp = clock.real;
    clock.advance(500);
    b.rampUp(1.0f);
    EXPECT_NEAR(b.getValue(), 0.7f, 1e-5f);

    SliderBinding q(&context, 0, 0, 0);
    clock.captureStamp = clock.real;
    q.rampUpUnclamped(1000.0f);  // raw value far above 1 after any time
    clock.advance(1);
    q.rampUpUnclamped(1000.0f);
    EXPECT_EQ(q.getValue(), 1.0f);
    clock.captureStamp = clock.real;
    q.rampDownQuadratic(2.0f);
    clock.advance(500);
    q.rampDownQuadratic(2.0f);
    EXPECT_NEAR(q.getValue(), 0.5f, 1e-5f);
}

TEST_F(Fixture, AxisBindingDeadZoneAndModes)
{
    AxisBinding axis(&context, 0, 0, 0, 100.0f, 100.0f, 0.2f);
    joystick.axes[0] = static_cast<int>(0.15f * 32767);
    pass(axis, 100);
    EXPECT_EQ(axis.getValue(), 0.0f);
    joystick.axes[0] = static_cast<int>(0.85f * 32767);
    pass(axis, 100);
    pass(axis, 100);
    EXPECT_EQ(axis.getValue(), 1.0f);

    AxisBinding centred(&context, 0, 1, 2, 100.0f, 100.0f, 0.05f);
    for (int i = 0; i < 5; ++i)
        pass(centred, 100);
    EXPECT_NEAR(centred.getValue(), 0.5f, 1e-5f);

    AxisBinding negative(&context, 0, 0, 1, 100.0f, 100.0f, 0.2f);
    joystick.axes[0] = -32768;
    pass(negative, 100);
    pass(negative, 100);
    EXPECT_EQ(negative.getValue(), 1.0f);
}

TEST_F(Fixture, AxisButtonHysteresis)
{
    AxisButtonBinding button(&context, 0, 0, 0);
    const struct { float deflection; bool held; } steps[] = {{0.74f, false}, {0.76f, true}, {0.6f, true}, {0.5f, false}};
    for (const auto& s : steps)
    {
        joystick.axes[0] = static_cast<int>(s.deflection * 32767.0f);
        pass(button, 1000);  // ramps of factor 100 reach the deflection at once
        EXPECT_EQ(button.isHeld(), s.held) << s.deflection;
    }
}

TEST_F(Fixture, PovDiagonalsAndSliderPower)
{
    PovBinding diagonal(&context, 0, 0, 1, true);
    PovBinding exact(&context, 0, 0, 1, false);
    joystick.povs[0] = 257;
    pass(diagonal, 10);
    pass(exact, 0);
    EXPECT_TRUE(diagonal.isHeld());
    EXPECT_FALSE(exact.isHeld());

    SliderBinding slider(&context, 0, 0, 2);
    pass(slider, 10);
    EXPECT_NEAR(slider.getValue(), 0.0625f, 1e-4f);
}

TEST_F(Fixture, AbsentDevicesAnswerNothingAndKeepState)
{
    InputDeviceManager none;
    InputContext empty{&none, &clock};
    ButtonBinding key(&empty, -2, 1);
    ButtonBinding mouseButton(&empty, -1, 0);
    ButtonBinding joystickButton(&empty, 3, 0);
    MouseAxisBinding mouseAxis(&empty, -1, 0, 0, 0.4f, 4.0f);
    for (InputBinding* b : std::initializer_list<InputBinding*>{&key, &mouseButton, &joystickButton, &mouseAxis})
    {
        pass(*b, 10);
        EXPECT_FALSE(b->isHeld());
        EXPECT_EQ(b->getValue(), 0.0f);
    }
}

TEST_F(Fixture, ButtonRampsAndThrottle)
{
    TwoButtonRampBinding ramp(&context, new ButtonBinding(&context, -2, 2), new ButtonBinding(&context, -2, 3), 1.0f,
                              1.0f);
    ramp.setValue(1.0f);
    keyboard.keys[3] = true;
    pass(ramp, 10);
    pass(ramp, 500);
    EXPECT_NEAR(ramp.getValue(), 0.49f, 1e-4f);
    EXPECT_EQ(ramp.getSource().index, 2);

    AxisThrottleBinding throttle(&context, new AxisBinding(&context, 0, 0, 2, 100.0f, 100.0f, 0.0f), 10.0f, 10.0f);
    const struct { float axis; float value; } steps[] = {{0.6f, 0.6f}, {0.0f, 0.6f}, {-0.6f, 0.4f}};
    for (const auto& s : steps)
    {
        joystick.axes[0] = static_cast<int>(s.axis * 32767.0f);
        for (int i = 0; i < 10; ++i)
            pass(throttle, 100);
        EXPECT_NEAR(throttle.getValue(), s.value, 1e-3f) << s.axis;
    }
}
