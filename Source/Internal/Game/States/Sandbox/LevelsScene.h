#pragma once
// The test levels' goals: the area of "..//XML//Levels//LevelsTest.xml" and its three levels,
// played by the goal manager and its mission runner with the flight ship as the player's unit.
// The show starts at the first press of L, at the earliest 10 s into the state (the catalogue is
// then read, which recycles the other shows' pooled objects); each further press of L plays the current goal on: the ship arrives at
// it (a marker goal then places its marker), or the goal's event is sent as its pick-up would send
// it, and the runner moves on. The enemies a goal asks for arrive around it as it becomes active.
// U takes the ship through the level's first gate that leads to another level, which enters that
// level with its goals, fog and colours. The camera follows the ship while the show runs.
// 6 switches the goals to the level mode, in which the light columns run: the first press lays
// the trail of 17 columns ahead of the ship; each further press brings the ship to the current
// column and picks up its bonus, which moves the trail on (a pick-up is taken at most every 2 s,
// as the bonus items allow). The ship then flies in a lane beside the trail and the camera looks
// along it.
// L goes back to the level's own goals.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <OgreVector.h>

class CameraRig;
class LightColumns;
class ModelObject;
class UnitHuman;

class LevelsScene
{
public:
    static constexpr const char* levelsPath = "..//XML//Levels//LevelsTest.xml";
    static constexpr uint32_t startDelayMs = 10000;

    // rig: the state's camera rig (may be null); loopShip: what it followed before (may be null);
    // ship: the flight ship that plays the player's unit (may be null: the show then only runs
    // the goals).
    LevelsScene(CameraRig* rig, ModelObject* loopShip, UnitHuman* ship);
    ~LevelsScene();
    LevelsScene(const LevelsScene&) = delete;
    LevelsScene& operator=(const LevelsScene&) = delete;

    // Once per pass: the mission runner, the presenter and, on render steps, the keys.
    void update();

    // What the keys do, callable without them.
    void start();
    void advance();
    // The flight ship that plays the player's unit from now on.
    void setShip(UnitHuman* value) { ship = value; }
    // True when a gate took the ship to another level.
    bool travel();
    // The level mode's columns: started on the first call, a bonus picked up on each further one.
    void runColumns();

    bool isStarted() const { return started; }
    // "area/level record index/count status" of the current goal, for the log and the tests.
    std::string describe() const;

private:
    void readKeys();
    // The enemies of the current record, placed around it once it is active.
    void placeEnemies();
    // While the columns run the camera looks along the trail; before, it looked where the state
    // pointed it, which it does again afterwards.
    void aimCamera(bool atColumns);
    // The camera's look point while the columns run: down the trail.
    void lookAlongTrail(const LightColumns& columns);

    CameraRig* rig;
    ModelObject* loopShip;
    UnitHuman* ship;
    OwnedSingletons owned;
    uint32_t createdMs = 0;
    bool started = false;
    bool startPending = false; // asked for before the other shows were laid out
    int enemiesPlacedFor = -1; // the record index whose enemies came
    std::string enemiesFile;   // the goals file of that record
    std::array<bool, 3> keysDown = {};
    std::vector<Ogre::Vector3> cameraTargets; // the camera's target points before the columns
    Ogre::Vector3 trailLookPoint = Ogre::Vector3::ZERO; // ahead along the ship's lane
    bool overviewShown = false; // the ship has left the trail's start for a lane beside it
};
