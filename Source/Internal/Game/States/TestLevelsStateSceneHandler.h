#pragma once
// The test-levels play state (33), the first state the game enters. Until the play states are
// built it shows a small scene through a camera rig: a ship (a human unit with its caption)
// between two turning asteroids, a spark circling it with a ribbon trail, the sandboxes of
// bodies, structures and elements, and music; back ends the program.

#include "Game/States/ShellStateSceneHandler.h"

#include <vector>

class CameraRig;
class ModelObject;
class PhysicsSandbox;
class BodiesSandbox;
class DungeonSandbox;
class FieldSandbox;
class FlightScene;
class SquadronScene;
class SpecialsScene;
class WeaponsScene;
class LevelsScene;
class PilotScene;
class ItemSandbox;
class GateSandbox;
class ProjectileSandbox;
class RecordsSandbox;
class ShrineSandbox;
class ElementSandbox;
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
    ModelObject* spark = nullptr; // one of objects: circles the ship with a ribbon trail
    float sparkAngle = 0.0f;
    bool ownsTrailManager = false;
    VisualSandbox* visualSandbox = nullptr; // owned: pulses the asteroids
    BodiesSandbox* bodiesSandbox = nullptr; // owned: falling, colliding and merging bodies
    PhysicsSandbox* physicsSandbox = nullptr; // owned: bodies on springs and the ship's ray
    StructureSandbox* structureSandbox = nullptr; // owned: hulls, links, ropes, cores and markers
    FieldSandbox* fieldSandbox = nullptr; // owned: the ship's loop through the asteroid field
    DungeonSandbox* dungeonSandbox = nullptr; // owned: knockers, puzzles, keys and souls of a dungeon
    ItemSandbox* itemSandbox = nullptr; // owned: items, blocks and spawners along the loop
    ProjectileSandbox* projectileSandbox = nullptr; // owned: the ship's shots at drifting dummies
    GateSandbox* gateSandbox = nullptr; // owned: black hole, sun and planets around the loop
    ShrineSandbox* shrineSandbox = nullptr; // owned: the shrine, its wheel and the final show
    ElementSandbox* elementSandbox = nullptr; // owned: the ship unit and the rope-linked target
    WeaponsScene* weaponsScene = nullptr; // owned: the flight ship's weapons at the flight's drones
    SquadronScene* squadronScene = nullptr; // owned: AI squadrons and bosses against the flight ship
    SpecialsScene* specialsScene = nullptr; // owned: the hook, stun beam and soul launcher with their targets
    FlightScene* flightScene = nullptr; // owned: the player's own ship, drones and the trial boss
    LevelsScene* levelsScene = nullptr; // owned: the test levels' goals, flown by the flight ship
    PilotScene* pilotScene = nullptr; // owned: the flight ship as the player flies it, with its HUD
    RecordsSandbox* recordsSandbox = nullptr; // owned: score line and the slot-0 backup with its picture
};
