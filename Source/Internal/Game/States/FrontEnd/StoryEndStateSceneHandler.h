#pragma once
// The end of the story (state 28): the demo end's colour scene with two closing texts; it cannot
// be skipped and leads to the credits (state 23).

#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"

class StoryEndStateSceneHandler : public DemoEndStateSceneHandler
{
public:
    static constexpr int creditsState = 23;

    StoryEndStateSceneHandler();

protected:
    int nextState() const override { return creditsState; }
};
