#pragma once
// The singleton that owns the debug console and runs it for a play state: it fades the console
// in and out, keeps the input manager capturing while the console is open and hands every
// captured key to the console. A play state creates it only in debug mode; it opens and closes
// the console with toggle (or handleToggleKeys), calls update once per pass and
// onInputCaptured after each input capture while the console is not closed.

#include <cstdint>

class DebugConsole;

class DebugConsoleController final
{
public:
    enum State
    {
        closed = 0,
        opening = 1,
        open = 2,
        closing = 3,
    };

    static constexpr int toggleAction = 11;  // input action pressed while Escape is held
    static constexpr int escapeKey = 1;
    static constexpr float fadeRate = 10.0f;  // fade per second: opening and closing take 0.1 s

    DebugConsoleController();
    // Not virtual: nothing derives from the controller (it is final).
    ~DebugConsoleController();
    DebugConsoleController(const DebugConsoleController&) = delete;
    DebugConsoleController& operator=(const DebugConsoleController&) = delete;

    // Once per pass; acts on render steps only.
    void update();
    // After an input capture while the console is not closed: a captured key goes to the console
    // and capture starts again.
    virtual void onInputCaptured();

    // Starts opening a closed console or closing an open one; true when the state changed (the
    // caller then runs its own step for the player's unit). Does nothing while fading.
    bool toggle();
    // Toggles when the toggle action reports a press while Escape is held.
    bool handleToggleKeys();

    int state = closed;
    float fade = 0.0f;
    uint32_t stateStartMs = 0;
    DebugConsole* console = nullptr;  // owned

private:
    void enterState(int newState);
};
