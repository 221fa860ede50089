#pragma once
// The controls screen (id 12, and pushed over the running states for id 13) until it is built:
// the stand-in screen with its name and no mode keys. Leaving it returns to the previous state,
// or removes it from above the running states.

#include "Game/States/StandInStateSceneHandler.h"

class ControlsStateSceneHandler : public StandInStateSceneHandler
{
public:
    // pushedOver: shown over the running states (id 13) rather than as a state of its own.
    explicit ControlsStateSceneHandler(bool pushedOver);
    void onBack() override;
};
