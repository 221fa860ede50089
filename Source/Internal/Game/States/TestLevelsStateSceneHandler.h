#pragma once
// The test-levels play state (33), the first state the game enters. Until the play states are
// built it shows a small scene through a camera rig: a ship between two turning asteroids, a
// spark circling it with a ribbon trail, and music; back ends the program.

#include "Game/States/ShellStateSceneHandler.h"

#include <vector>

class CameraRig;
class ModelObject;
class PhysicsSandbox;
class Prompter;
class BodiesSandbox;
class FieldSandbox;
class StructureSandbox;
class VisualSandbox;

class TestLevelsStateSceneHandler : public ShellStateSceneHandler
{
public:
    TestLevelsStateSceneHandler();
    ~TestLevelsStateSceneHandler() override;

    void update() override;
    void fixedUpdate() override;
    void handleInput() override;

    CameraRig* getRig() const { return rig; }
    const std::vector<ModelObject*>& getObjects() const { return objects; }

private:
    CameraRig* rig = nullptr; // owned by the scene
    std::vector<ModelObject*> objects; // owned
    Prompter* prompter = nullptr; // owned: the typed caption over the ship
    ModelObject* spark = nullptr; // one of objects: circles the ship with a ribbon trail
    float sparkAngle = 0.0f;
    bool ownsTrailManager = false;
    VisualSandbox* visualSandbox = nullptr; // owned: pulses the asteroids
    BodiesSandbox* bodiesSandbox = nullptr; // owned: falling, colliding and merging bodies
    PhysicsSandbox* physicsSandbox = nullptr; // owned: bodies on springs and the ship's ray
    StructureSandbox* structureSandbox = nullptr; // owned: hulls, links, ropes, cores and markers
    FieldSandbox* fieldSandbox = nullptr; // owned: the ship's loop through the asteroid field
};
