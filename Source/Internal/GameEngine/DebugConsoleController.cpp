/*
 * Takes the console through the states closed, opening, open and closing, advancing the fades on
 * render steps. Toggling only enters a fading state; update finishes the fade and moves on to open
 * or closed. Input capture starts with the opening, is renewed after each captured input and ends
 * when the closing fade is done.
 */
#include "GameEngine/DebugConsoleController.h"

#include "GameEngine/DebugConsole.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include <algorithm>

DebugConsoleController::DebugConsoleController()
    : stateStartMs(GameClock::currentGameMs()), console(new DebugConsole)
{
}

DebugConsoleController::~DebugConsoleController()
{
    delete console;
}

void DebugConsoleController::enterState(int newState)
{
    state = newState;
    // The fade counts up from 0 in both fading states; closing shows 1 minus it.
    fade = 0.0f;
    stateStartMs = GameClock::currentGameMs();
}

bool DebugConsoleController::toggle()
{
    if (state == closed)
        enterState(opening);
    else if (state == open)
        enterState(closing);
    else
        return false;
    return true;
}

bool DebugConsoleController::handleToggleKeys()
{
    InputManager* input = Singleton<InputManager>::instance;
    if (!input || !input->action(toggleAction).wasPressed() || !input->getDevices().isKeyDown(escapeKey))
        return false;
    return toggle();
}

void DebugConsoleController::update()
{
    GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    InputManager* input = Singleton<InputManager>::instance;
    if (state == opening)
    {
        // Only the first opening step sees the fade at 0, since a render step has a length above
        // 0, so capture begins once per opening.
        if (fade == 0.0f && input)
            input->beginInputCapture();
        fade = std::clamp(fade + clock->renderStepSeconds * fadeRate, 0.0f, 1.0f);
        console->show(fade);
        if (fade >= 1.0f)
            enterState(open);
    }
    else if (state == closing)
    {
        fade = std::clamp(fade + clock->renderStepSeconds * fadeRate, 0.0f, 1.0f);
        console->show(1.0f - fade);
        if (fade >= 1.0f)
        {
            if (input)
            {
                input->waitingForInput = false;
                input->capturedSourceIndex = -1;
            }
            enterState(closed);
        }
    }
    // A closing console still blinks and redraws, but a held key no longer repeats.
    console->update(state == opening || state == open);
}

void DebugConsoleController::onInputCaptured()
{
    InputManager* input = Singleton<InputManager>::instance;
    if (!input || (state != opening && state != open))
        return;
    const int index = input->capturedSourceIndex;
    if (index < 0 || index >= static_cast<int>(input->sources.size()))
        return;
    const InputSource& source = input->sources[static_cast<size_t>(index)];
    // Any captured input starts a new capture; only keys reach the console.
    if (source.device == InputSource::keyboardDevice)
        console->onKey(source.index);
    // With the index at -1, a second call for the same capture stops at the range check above.
    input->capturedSourceIndex = -1;
    input->beginInputCapture();
}
