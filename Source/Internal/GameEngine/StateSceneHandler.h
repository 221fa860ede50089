#pragma once
// Abstract base of every game-flow state: each front-end screen and each play state is one
// subclass, built by the state factory and driven by the main loop, which calls the per-pass
// operations on every handler of the state stack, bottom to top.

class StateSceneHandler
{
public:
    StateSceneHandler() = default;
    virtual ~StateSceneHandler() = default;

    StateSceneHandler(const StateSceneHandler&) = delete;
    StateSceneHandler& operator=(const StateSceneHandler&) = delete;

    // Every logic step, before the physics step.
    virtual void fixedUpdate() = 0;
    // Every pass.
    virtual void update() = 0;
    // Every pass that captured input.
    virtual void onInputCaptured() = 0;
    // Every render step.
    virtual void handleInput() = 0;
    virtual void clearWorld() = 0;
    // When control returns to the players after an in-game presentation.
    virtual void resume() = 0;

    virtual bool isInputLocked() const;
    virtual void lockInput();
    void unlockInput() { inputLocked = false; }
    // Starts leaving: confirm sound, then the exit fade that the back sequence waits for.
    virtual void beginExit();
    // Called once a back request's fades have ended; screens request their next state here.
    virtual void onBack();
    virtual bool isPlayState() const;
    virtual void playConfirmSound();

protected:
    bool inputLocked = false;
};
