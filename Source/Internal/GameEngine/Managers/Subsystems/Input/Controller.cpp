/*
 * Answers whether an action is pressed, held or released, and how strongly, for two kinds of
 * controller. The human one keeps no input state and forwards each question to the matching action
 * of the input manager, giving neutral answers while player input is blocked. The scripted one
 * plays presses from its own records: press starts one, update moves each record on by one state,
 * and the queries only read the result. Its update therefore has to run once per logic step, as a
 * press or a release is visible for exactly one step.
 */
#include "GameEngine/Managers/Subsystems/Input/Controller.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"

#include <algorithm>

// ---- HumanController ----

HumanController::HumanController(int controllerIndex, InputManager* manager)
    : controllerIndex(controllerIndex), manager(manager)
{
}

// A manager given at construction takes precedence over the singleton; the result is null when
// neither exists.
InputManager* HumanController::input() const
{
    return manager ? manager : Singleton<InputManager>::instance;
}

InputAction* HumanController::action(int k) const
{
    InputManager* m = input();
    return m ? &m->action(m->controllerActionIndex(controllerIndex, k)) : nullptr;
}

// A missing manager counts as blocked. That is why reset and the queries below may use action(k)
// without a null test once this has returned false.
bool HumanController::blocked() const
{
    InputManager* m = input();
    return !m || m->playerInputBlocked;
}

void HumanController::reset(int k)
{
    if (!blocked())
        action(k)->reset();
}

// Swaps only between actions the table holds: swapping with the inert stand-in of a missing
// action would throw the other action's bindings away.
void HumanController::swapActions(int k1, int k2)
{
    InputManager* m = input();
    if (!m || !m->hasAction(m->controllerActionIndex(controllerIndex, k1)) ||
        !m->hasAction(m->controllerActionIndex(controllerIndex, k2)))
        return;
    action(k1)->swapBindings(*action(k2), -3, *m);
}

void HumanController::swapWithGeneralAction(int g, int k)
{
    // g indexes the manager's general actions directly, while k is first mapped to this
    // controller's own range. The bounds test keeps g from reaching another controller's action.
    InputManager* m = input();
    if (!m || g < 0 || g >= InputManager::generalActionCount || !m->hasAction(g) ||
        !m->hasAction(m->controllerActionIndex(controllerIndex, k)))
        return;
    m->action(g).swapBindings(*action(k), -3, *m);
}

// The trailing count can be read and set while input is blocked; only a missing manager gives 0.
unsigned int HumanController::getTrailingCount(int k)
{
    InputAction* a = action(k);
    return a ? a->getTrailingCount() : 0;
}

void HumanController::setTrailingCount(int k, unsigned int n)
{
    if (InputAction* a = action(k))
        a->setTrailingCount(n);
}

// Each query asks the action's method of the same name. The blocked test has to come first,
// because action(k) is null without a manager.
#define HUMAN_QUERY(type, name, none)                  \
    type HumanController::name(int k)                  \
    {                                                  \
        return blocked() ? none : action(k)->name();   \
    }

HUMAN_QUERY(bool, wasPressed, false)
HUMAN_QUERY(bool, wasPressedTrailing, false)
HUMAN_QUERY(bool, wasDoublePressed, false)
HUMAN_QUERY(bool, wasDoublePressedTrailing, false)
HUMAN_QUERY(bool, wasReleased, false)
HUMAN_QUERY(bool, wasReleasedTrailing, false)
HUMAN_QUERY(bool, isHeld, false)
HUMAN_QUERY(bool, isHeldTrailing, false)
HUMAN_QUERY(bool, isDoubleHeld, false)
HUMAN_QUERY(bool, isDoubleHeldTrailing, false)
HUMAN_QUERY(float, getHeldTime, 0.0f)
HUMAN_QUERY(float, getHeldGameTime, 0.0f)
HUMAN_QUERY(float, getDoubleHeldTime, 0.0f)
HUMAN_QUERY(float, getDoubleHeldGameTime, 0.0f)
HUMAN_QUERY(float, getValue, 0.0f)
HUMAN_QUERY(bool, isActiveTrailing, false)
HUMAN_QUERY(float, getValueTime, 0.0f)
HUMAN_QUERY(float, getValueGameTime, 0.0f)
#undef HUMAN_QUERY

// ---- SimulatedAction ----

void SimulatedAction::start(float newDuration, bool newDouble, uint32_t gameMs, uint32_t realMs)
{
    // A new press is ignored until the previous one is back to idle, which includes the step in
    // which it reports released.
    if (state != idle)
        return;
    // The press is not visible yet. The next step makes it pressed, so readers see that state for
    // one whole step whether press was called before or after update.
    state = started;
    value = 0.0f;
    startGameMs = gameMs;
    startRealMs = realMs;
    duration = newDuration;
    doublePress = newDouble;
}

void SimulatedAction::step(uint32_t gameMs, float logicStepSeconds)
{
    switch (state)
    {
    case started:
        state = pressed;
        value = 0.0f;
        break;
    case pressed:
        state = held;
        value = 0.0f;
        break;
    case held:
    {
        // Kept because the ramp below overwrites value with 1 for a press without fades, and the
        // fall must go on from the earlier value.
        const float previous = value;
        const float d = duration;
        // Fade-in and fade-out each take half the duration, at most 0.5 s. A 2 s press rises until
        // 0.5 s, stays at 1 until 1.5 s and is at 0.5 at 1.75 s; a 0.6 s press uses 0.3 s for
        // each.
        const float r = std::clamp(d * 0.5f, 0.0f, 0.5f);
        const float t = static_cast<float>(gameMs - startGameMs) * 0.001f;
        // A zero or negative duration gives r = 0, and the tests on r keep it from being a
        // divisor.
        if (r > 0.0f && t <= r)
            value = std::max(t, 0.0f) / r;
        else if (r > 0.0f && t >= d - r)
            value = 1.0f - (std::min(std::max(t, d - r), d) - (d - r)) / r;
        else
            value = 1.0f;
        value = std::clamp(value, 0.0f, 1.0f);
        // A negative duration never ends by time, so it holds the value at 1.
        if (d >= 0.0f && t > d)
        {
            // Past its end the press only falls: one without a fade-out of its own (zero length,
            // or an endless press that was released) falls from where it stands to 0, then ends.
            value = std::min(value, previous);
            if (value <= 0.0f)
            {
                state = released;
                value = 0.0f;
                duration = 0.0f;
                doublePress = false;
            }
            else
            {
                // Falls by 10 per second: with steps of 0.01 s that is 0.1 a step, so a full press
                // needs about ten steps.
                value = std::clamp(value - 10.0f * logicStepSeconds, 0.0f, 1.0f);
            }
        }
        break;
    }
    // The release has been visible for one step; the record can now take a new press.
    case released:
        state = idle;
        value = 0.0f;
        duration = 0.0f;
        doublePress = false;
        break;
    default: break;
    }
}

// ---- ScriptedController ----

ScriptedController::ScriptedController() : records(actionCount)
{
}

// Uses the time source if set, then the game clock. Without either, the fixed 60000 makes elapsed
// times 0, so fades stand still.
uint32_t ScriptedController::realMs() const
{
    if (timeSource)
        return timeSource->realMs;
    return Singleton<GameClock>::instance ? Singleton<GameClock>::instance->realMs : 60000;
}

uint32_t ScriptedController::gameMs() const
{
    if (timeSource)
        return timeSource->gameMs;
    return Singleton<GameClock>::instance ? Singleton<GameClock>::instance->gameMs : 60000;
}

float ScriptedController::logicStepSeconds() const
{
    if (timeSource)
        return timeSource->logicStepSeconds;
    return Singleton<GameClock>::instance ? Singleton<GameClock>::instance->logicStepSeconds : 0.01f;
}

// Gives null for an index outside the table, which the queries turn into false or 0.
const SimulatedAction* ScriptedController::record(int k) const
{
    return k >= 0 && k < static_cast<int>(records.size()) ? &records[k] : nullptr;
}

// The time is read once, so all records advance by the same clock value.
void ScriptedController::update()
{
    const uint32_t game = gameMs();
    const float step = logicStepSeconds();
    for (SimulatedAction& r : records)
        r.step(game, step);
}

// Both clocks are noted at the start: game time drives the fades, and real time serves getHeldTime
// alone.
void ScriptedController::press(int k, float duration, bool doublePress)
{
    if (k >= 0 && k < static_cast<int>(records.size()))
        records[k].start(duration, doublePress, gameMs(), realMs());
}

void ScriptedController::release(int k)
{
    if (k >= 0 && k < static_cast<int>(records.size()))
        records[k].stop();
}

bool ScriptedController::wasPressed(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->state == SimulatedAction::pressed;
}

// A double press also answers true to the plain wasPressed, so callers that tell them apart should
// ask this first.
bool ScriptedController::wasDoublePressed(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->doublePress && r->state == SimulatedAction::pressed;
}

bool ScriptedController::wasReleased(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->state == SimulatedAction::released;
}

bool ScriptedController::isHeld(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->state == SimulatedAction::held;
}

bool ScriptedController::isDoubleHeld(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->doublePress && r->state == SimulatedAction::held;
}

// Counts from the call to press, not from the step in which the state became held, so the first
// answer already includes the steps before it.
float ScriptedController::getHeldTime(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->state == SimulatedAction::held ? static_cast<float>(realMs() - r->startRealMs) * 0.001f : 0.0f;
}

float ScriptedController::getHeldGameTime(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->state == SimulatedAction::held ? static_cast<float>(gameMs() - r->startGameMs) * 0.001f : 0.0f;
}

// getHeldTime makes the test for the held state, so only the double flag is checked here.
float ScriptedController::getDoubleHeldTime(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->doublePress ? getHeldTime(k) : 0.0f;
}

float ScriptedController::getDoubleHeldGameTime(int k)
{
    const SimulatedAction* r = record(k);
    return r && r->doublePress ? getHeldGameTime(k) : 0.0f;
}

float ScriptedController::getValue(int k)
{
    const SimulatedAction* r = record(k);
    return r ? r->value : 0.0f;
}

// Multiplies the whole held time by the present value rather than summing over time: 2 s held at a
// value of 0.5 gives 1.0, and the result shrinks during a fade-out.
float ScriptedController::getValueTime(int k)
{
    return getHeldTime(k) * getValue(k);
}

float ScriptedController::getValueGameTime(int k)
{
    return getHeldGameTime(k) * getValue(k);
}
