#pragma once
// The times the input layer reads: real and game milliseconds, the stamp of the last input
// capture and the number of frames handed to the render thread so far. The game reads them from
// its clock and graphics manager; tests put a clock of their own in place.

#include <cstdint>

class InputDeviceManager;

class InputClock
{
public:
    virtual ~InputClock() = default;
    virtual uint32_t realMs() const = 0;
    virtual uint32_t gameMs() const = 0;
    virtual uint32_t inputCaptureRealMs() const = 0;
    virtual void setInputCaptureRealMs(uint32_t ms) = 0;
    // How many frames have been handed to the render thread so far. The "since frame" queries
    // compare with it rather than with the real time of the hand-off: a capture often follows a
    // hand-off within the same millisecond, and a time stamp cannot tell which came first.
    virtual uint32_t frameNumber() const = 0;
};

// A clock whose times are set by hand (tests, tools).
class ManualInputClock : public InputClock
{
public:
    uint32_t real = 60000;
    uint32_t game = 60000;
    uint32_t captureStamp = 60000;
    uint32_t frames = 0;

    uint32_t realMs() const override { return real; }
    uint32_t gameMs() const override { return game; }
    uint32_t inputCaptureRealMs() const override { return captureStamp; }
    void setInputCaptureRealMs(uint32_t ms) override { captureStamp = ms; }
    uint32_t frameNumber() const override { return frames; }
    void advance(uint32_t ms) { real += ms; game += ms; }
    // A frame hand-off: presses captured before it no longer count as "since frame".
    void handOffFrame() { ++frames; }
};

// What every binding reads: the devices and the clock. Owned by the input manager.
struct InputContext
{
    InputDeviceManager* devices = nullptr;
    InputClock* clock = nullptr;
};

