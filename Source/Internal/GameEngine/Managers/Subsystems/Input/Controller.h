/*
 * Puts different sources of input behind one set of queries, so that a reader polls presses, holds
 * and analog values the same way whatever drives the unit. update() is the point where a
 * controller may advance state of its own. The human controller keeps just a block number and a
 * manager pointer and looks into the shared action table, while the scripted one owns the records
 * of its simulated presses. Names ending in Trailing ask about a second group of an action's
 * bindings, which has a meaning only where there are bindings to split.
 */
#pragma once
// Controllers: what units and cameras read to know what to do. k is a position in a controller
// block. A human controller answers from the input manager's action table, an idle controller
// answers nothing, a scripted controller answers from simulated presses that game code starts.

#include <cstdint>
#include <vector>

class InputAction;
class InputManager;

class Controller
{
public:
    // ControllerList destroys its members through Controller pointers, so this has to stay virtual
    // for the derived destructors to run.
    virtual ~Controller() = default;
    virtual void update() = 0;
    // Empty here and overridden by the scripted controller alone, so a press or release sent to a
    // human or idle controller is ignored.
    virtual void press(int, float, bool) {}
    virtual void release(int) {}
    virtual void reset(int k) = 0;
    virtual void swapActions(int k1, int k2) = 0;
    // ControllerList does not forward this call; with a list it has to be made on a member taken
    // from get(i).
    virtual void swapWithGeneralAction(int g, int k) = 0;
    // In InputAction the trailing group is the last n bindings. With three bindings and n = 1 the
    // first two answer isHeld and the third answers isHeldTrailing.
    virtual unsigned int getTrailingCount(int k) = 0;
    virtual void setTrailingCount(int k, unsigned int n) = 0;
    virtual bool wasPressed(int k) = 0;
    virtual bool wasPressedTrailing(int k) = 0;
    virtual bool wasDoublePressed(int k) = 0;
    virtual bool wasDoublePressedTrailing(int k) = 0;
    virtual bool wasReleased(int k) = 0;
    virtual bool wasReleasedTrailing(int k) = 0;
    virtual bool isHeld(int k) = 0;
    virtual bool isHeldTrailing(int k) = 0;
    virtual bool isDoubleHeld(int k) = 0;
    virtual bool isDoubleHeldTrailing(int k) = 0;
    virtual float getHeldTime(int k) = 0;
    virtual float getHeldGameTime(int k) = 0;
    virtual float getDoubleHeldTime(int k) = 0;
    virtual float getDoubleHeldGameTime(int k) = 0;
    virtual float getValue(int k) = 0;
    virtual bool isActiveTrailing(int k) = 0;
    virtual float getValueTime(int k) = 0;
    virtual float getValueGameTime(int k) = 0;
    // Decides ControllerList::isActive(). Human and scripted controllers answer true whether or
    // not anything is pressed, so one of them makes a whole list active.
    virtual bool isActive() { return false; }
};

// The answers are constants, so k is not looked at and may be out of range. press(), release() and
// isActive() come from the base, which makes this controller inactive too.
class IdleController : public Controller
{
public:
    void update() override {}
    void reset(int) override {}
    void swapActions(int, int) override {}
    void swapWithGeneralAction(int, int) override {}
    unsigned int getTrailingCount(int) override { return 0; }
    void setTrailingCount(int, unsigned int) override {}
    bool wasPressed(int) override { return false; }
    bool wasPressedTrailing(int) override { return false; }
    bool wasDoublePressed(int) override { return false; }
    bool wasDoublePressedTrailing(int) override { return false; }
    bool wasReleased(int) override { return false; }
    bool wasReleasedTrailing(int) override { return false; }
    bool isHeld(int) override { return false; }
    bool isHeldTrailing(int) override { return false; }
    bool isDoubleHeld(int) override { return false; }
    bool isDoubleHeldTrailing(int) override { return false; }
    float getHeldTime(int) override { return 0.0f; }
    float getHeldGameTime(int) override { return 0.0f; }
    float getDoubleHeldTime(int) override { return 0.0f; }
    float getDoubleHeldGameTime(int) override { return 0.0f; }
    float getValue(int) override { return 0.0f; }
    bool isActiveTrailing(int) override { return false; }
    float getValueTime(int) override { return 0.0f; }
    float getValueGameTime(int) override { return 0.0f; }
};

// Reads block c of the input manager's table: action 42 + actionsPerController * c + k. While the
// manager's playerInputBlocked is set every query answers false or 0.
class HumanController : public Controller
{
public:
    // The manager defaults to the input singleton.
    explicit HumanController(int controllerIndex, InputManager* manager = nullptr);

    // Nothing to advance here: the object holds no press state, it only looks into the manager's
    // table.
    void update() override {}
    void reset(int k) override;
    void swapActions(int k1, int k2) override;
    void swapWithGeneralAction(int g, int k) override;
    unsigned int getTrailingCount(int k) override;
    void setTrailingCount(int k, unsigned int n) override;
    bool wasPressed(int k) override;
    bool wasPressedTrailing(int k) override;
    bool wasDoublePressed(int k) override;
    bool wasDoublePressedTrailing(int k) override;
    bool wasReleased(int k) override;
    bool wasReleasedTrailing(int k) override;
    bool isHeld(int k) override;
    bool isHeldTrailing(int k) override;
    bool isDoubleHeld(int k) override;
    bool isDoubleHeldTrailing(int k) override;
    float getHeldTime(int k) override;
    float getHeldGameTime(int k) override;
    float getDoubleHeldTime(int k) override;
    float getDoubleHeldGameTime(int k) override;
    float getValue(int k) override;
    bool isActiveTrailing(int k) override;
    float getValueTime(int k) override;
    float getValueGameTime(int k) override;
    bool isActive() override { return true; }

    int getControllerIndex() const { return controllerIndex; }

private:
    InputManager* input() const;
    InputAction* action(int k) const;  // null without an input manager
    bool blocked() const;

    // The c of the table formula. With blocks of 35, controller 1 and k = 12 give action 42 + 35 *
    // 1 + 12 = 89.
    int controllerIndex;
    // Borrowed, not owned: the destructor does not delete it, so the manager has to outlive the
    // controller.
    InputManager* manager;
};

// A simulated press: idle, started, pressed (one step), held (value fades in and out), released
// (one step), idle.
struct SimulatedAction
{
    enum State { idle = 0, started = 1, pressed = 2, held = 3, released = 4 };

    int state = idle;
    float value = 0.0f;
    float duration = 0.0f;  // seconds; negative never ends by itself
    // The start is kept on two clocks because hold times are asked for in real time and in game
    // time; step() is given just the game clock.
    uint32_t startGameMs = 0;
    uint32_t startRealMs = 0;
    bool doublePress = false;

    void start(float duration, bool doublePress, uint32_t gameMs, uint32_t realMs);
    // Leaves state and value alone, so the press does not vanish at once; ending it is left to
    // step(). Writing 0 also replaces a negative duration, which would otherwise keep the press
    // going.
    void stop() { duration = 0.0f; }
    void step(uint32_t gameMs, float logicStepSeconds);
};

// There are no bindings behind a simulated press, so the swaps do nothing and the trailing queries
// answer false. ControllerList::swapSlots still works on it, because the list translates k before
// asking its members.
class ScriptedController : public Controller
{
public:
    // Equal to the block size of the built-in input profile, so the same k fits a human and a
    // scripted controller.
    static constexpr int actionCount = 35;

    ScriptedController();

    void update() override;
    void press(int k, float duration, bool doublePress) override;
    void release(int k) override;
    void reset(int k) override { release(k); }
    void swapActions(int, int) override {}
    void swapWithGeneralAction(int, int) override {}
    unsigned int getTrailingCount(int) override { return 0; }
    void setTrailingCount(int, unsigned int) override {}
    bool wasPressed(int k) override;
    bool wasPressedTrailing(int) override { return false; }
    bool wasDoublePressed(int k) override;
    bool wasDoublePressedTrailing(int) override { return false; }
    bool wasReleased(int k) override;
    bool wasReleasedTrailing(int) override { return false; }
    bool isHeld(int k) override;
    bool isHeldTrailing(int) override { return false; }
    bool isDoubleHeld(int k) override;
    bool isDoubleHeldTrailing(int) override { return false; }
    float getHeldTime(int k) override;
    float getHeldGameTime(int k) override;
    float getDoubleHeldTime(int k) override;
    float getDoubleHeldGameTime(int k) override;
    float getValue(int k) override;
    bool isActiveTrailing(int) override { return false; }
    float getValueTime(int k) override;
    float getValueGameTime(int k) override;
    bool isActive() override { return true; }

    // Times come from the game clock; tests set them here (nullptr: the game clock).
    struct TimeSource
    {
        // Plain values that do not advance by themselves: whoever owns the source changes them
        // between updates.
        uint32_t realMs = 60000;
        uint32_t gameMs = 60000;
        float logicStepSeconds = 0.01f;
    };
    // Keeps the pointer and copies nothing, so the source has to live as long as the controller
    // uses it, or be replaced with nullptr first.
    void setTimeSource(const TimeSource* source) { timeSource = source; }

    std::vector<SimulatedAction> records;

private:
    const SimulatedAction* record(int k) const;
    uint32_t realMs() const;
    uint32_t gameMs() const;
    float logicStepSeconds() const;

    const TimeSource* timeSource = nullptr;
};
