#pragma once
// The test levels' show of the model objects' visual operations: the asteroids pulse in alpha
// and in colour, through the operations that queue their changes while a frame is drawn.

#include <vector>

class ModelObject;

class VisualSandbox
{
public:
    // The objects keep belonging to the caller and must outlive the sandbox.
    explicit VisualSandbox(const std::vector<ModelObject*>& asteroids);

    // Advances the pulses on render steps; once per pass.
    void update();

private:
    std::vector<ModelObject*> asteroids;
    float seconds = 0.0f;
};
