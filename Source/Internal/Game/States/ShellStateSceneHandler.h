#pragma once
// Stands in for the handler of a state id until that screen or play state is built: it keeps
// its id, answers whether it is a play state, and otherwise does nothing.

#include "GameEngine/StateSceneHandler.h"

class ShellStateSceneHandler : public StateSceneHandler
{
public:
    ShellStateSceneHandler(int stateId, bool playState);

    void fixedUpdate() override {}
    void update() override {}
    void onInputCaptured() override {}
    void handleInput() override {}
    void clearWorld() override {}
    void resume() override {}
    bool isPlayState() const override { return playState; }

    int getStateId() const { return stateId; }

private:
    int stateId;
    bool playState;
};
