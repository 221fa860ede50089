#pragma once
// The altar corner of the test levels: a shrine stands off the loop's right side in story play,
// with its two gates beside it, its glyph prompters showing the thisauros collected so far and
// its progress wheel started. The catalogue is made all complete (two areas of two primary
// levels, each level's mission group done), so after the spin-up the final show runs: the swarm
// and the rays aimed from the ship, the burst when the ship's loop brings it within 4000 units of
// the wheel, the whirl, and after 10 s the boss call, logged by the goal manager's shell. The
// shrine manager is created here while no play state creates it and joins the field's stand-in
// drivers in the play state's orders.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreVector.h>

#include <cstdint>

class Shrine;
class ShrineManager;
class UnitHuman;
class WorldDrivers;

class ShrineSandbox
{
public:
    // The shrine stands so that its wheel, 450 units above it, comes within 3850 units of the
    // loop's nearest point and lies 4750 from its farthest: the swarm shows, then the ship sets
    // off the burst on its way round.
    static const Ogre::Vector3 shrinePosition;
    // The shrine is built this long into the state, after the gates of the deep-space corner.
    static constexpr uint32_t buildDelayMs = 6500;
    // Thisauros records shown as collected on the shrine's prompters.
    static constexpr int collectedRecords[] = {0, 2};

    // The ship is not owned; the drivers take the shrine manager in their orders.
    ShrineSandbox(UnitHuman* ship, WorldDrivers& drivers);
    ~ShrineSandbox();
    ShrineSandbox(const ShrineSandbox&) = delete;
    ShrineSandbox& operator=(const ShrineSandbox&) = delete;

    // Once per logic step: the shrine when its time has come, and a log line whenever the wheel
    // or its final show moves on.
    void fixedUpdate();

    ShrineManager* getShrines() const { return shrines; }
    Shrine* getShrine() const { return shrine; }

private:
    // Every area's levels primary and done, each with a mission group of done records.
    void completeCatalogue();
    void build();
    void logProgress();

    WorldDrivers& drivers;
    OwnedSingletons owned; // the singletons this sandbox made, destroyed in reverse
    ShrineManager* shrines = nullptr;
    Shrine* shrine = nullptr;
    UnitHuman* ship;
    uint32_t startMs = 0;
    bool setSessionUnit = false; // the session's player unit was set here
    bool built = false;
    // What was logged last: the wheel's phase, swarm and whirl states and pending value.
    int loggedPhase = -1;
    float loggedSwarm = -1.0f;
    float loggedWhirl = -1.0f;
    int loggedPending = 0;
};
