#pragma once
// The sandbox: the scripted showcase scenes of the game's parts, run as a developer option
// ("--sandbox" runs them all, "--sandbox NAME" one scene with the scenes it stands on) in place
// of the test levels. It shows them through a camera rig behind the loop ship: a ship (a human
// unit with its caption) between two turning asteroids, a spark circling it with a ribbon trail,
// the sandboxes of bodies, structures and elements, the flights, and music; back ends the
// program. Each scene has a name and the names of the scenes it needs in one table; a scene
// that is not shown is left out everywhere.

#include "Game/States/Play/PlayerPositionLog.h"
#include "GameEngine/StateSceneHandler.h"

#include <string>
#include <vector>

class CameraRig;
class ModelObject;
class PhysicsSandbox;
class BodiesSandbox;
class DungeonSandbox;
class FieldSandbox;
class FlightScene;
class SquadronScene;
class ToolkitScene;
class WeaponsScene;
class LevelsScene;
class PilotScene;
class ArsenalScene;
class ItemSandbox;
class GateSandbox;
class ProjectileSandbox;
class RecordsSandbox;
class ShrineSandbox;
class ElementSandbox;
class StructureSandbox;
class VisualSandbox;

class SandboxStateSceneHandler : public StateSceneHandler
{
public:
    // Every scene's name, in the order the scenes are built.
    static std::vector<std::string> getSceneNames();
    // The scenes a run of the named scene shows: that scene and every scene it needs, directly
    // or through another, in building order. Every scene for an empty name; for a name the table
    // does not hold (matched without regard to case) every scene as well, with a log line.
    static std::vector<std::string> selectScenes(const std::string& sceneName);
    // Whether a run of the named scene shows the asteroid field itself, or only the world
    // managers the field makes (the shows of the arsenal, whose targets it would crowd).
    static bool showsFieldFor(const std::string& sceneName);

    explicit SandboxStateSceneHandler(const std::string& sceneName = std::string());
    ~SandboxStateSceneHandler() override;

    void update() override;
    void fixedUpdate() override;
    void handleInput() override;
    void onInputCaptured() override {}
    void clearWorld() override {}
    void resume() override {}
    // It runs in the test levels' place, as a play state.
    bool isPlayState() const override { return true; }

    CameraRig* getRig() const { return rig; }
    const std::vector<ModelObject*>& getObjects() const { return objects; }
    const std::vector<std::string>& getShownScenes() const { return shown; }

private:
    bool shows(const char* sceneName) const;

    std::vector<std::string> shown;
    PlayerPositionLog positionLog;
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
    ToolkitScene* toolkitScene = nullptr; // owned: the hook, stun beam and soul launcher with their targets
    FlightScene* flightScene = nullptr; // owned: the player's own ship, drones and the trial boss
    LevelsScene* levelsScene = nullptr; // owned: the test levels' goals, flown by the flight ship
    PilotScene* pilotScene = nullptr; // owned: the flight ship as the player flies it, with its HUD
    ArsenalScene* arsenalScene = nullptr; // owned: the arsenal ship's blade, hook, loader, stun beam and launcher at their targets
    RecordsSandbox* recordsSandbox = nullptr; // owned: score line and the slot-0 backup with its picture
};
