#pragma once
// The deep-space corner of the test levels: a black hole beyond the far end of the ship's loop
// spins its rings, pulls and swallows asteroids, and veils the camera black as the ship passes
// near; the solar system's sun with its coronas shines ahead and its planets stand around the
// field, none near enough for its atmosphere: a planet's pull reaches 5000 beyond its surface and
// would take the whole asteroid field into its contacts. On the loop's left side a
// one-way gate pushes the ship on, lays its bonus route and lights the route to the two gates
// chained behind it; on the right side a sealed exit gate opens its seal after a few seconds and
// then asks for the passage. The black-hole, planet and gate managers are created here while no
// play state creates them and join the field's stand-in drivers; the session's player unit is the
// ship, and the ship's pass through a gate stands in for the physics contact.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include <OgreVector.h>

#include <cstdint>
#include <vector>

class BlackHole;
class BlackHoleManager;
class Gate;
class GateManager;
class PlanetManager;
class UnitHuman;
class WorldDrivers;

class GateSandbox
{
public:
    static const Ogre::Vector3 blackHolePosition;
    static const Ogre::Vector3 sunPosition;
    static const Ogre::Vector3 nearPlanetPosition;

    // The ship is not owned; the drivers take the managers in their orders.
    GateSandbox(UnitHuman* ship, WorldDrivers& drivers);
    ~GateSandbox();
    GateSandbox(const GateSandbox&) = delete;
    GateSandbox& operator=(const GateSandbox&) = delete;

    BlackHoleManager* getBlackHoles() const { return blackHoles; }
    PlanetManager* getPlanets() const { return planets; }
    BlackHole* getBlackHole() const { return blackHole; }
    GateManager* getGates() const { return gates; }
    Gate* getOneWayGate() const { return oneWayGate; }
    Gate* getExitGate() const { return exitGate; }

    // Once per logic step: the ship's passes through the gates and the exit gate's unsealing.
    void fixedUpdate();

private:
    // Puts the sun ahead of the loop, the first planet to its left and the others around.
    void arrangePlanets();
    void buildGates();
    // The black hole, the planets and the gates.
    void populate();
    // The contact the physics would report while the ship is inside the gate's ring.
    void passThrough(Gate* gate);

    WorldDrivers& drivers;
    OwnedSingletons owned; // the singletons this sandbox made, destroyed in reverse
    BlackHoleManager* blackHoles = nullptr;
    PlanetManager* planets = nullptr;
    BlackHole* blackHole = nullptr;
    GateManager* gates = nullptr;
    Gate* oneWayGate = nullptr;
    Gate* exitGate = nullptr;
    Gate* passageGate = nullptr;
    UnitHuman* ship;
    uint32_t unsealMs = 0;
    bool populated = false;
    bool gatesBuilt = false;
    uint32_t gatesDueMs = 0;
    uint32_t startMs = 0;
};
