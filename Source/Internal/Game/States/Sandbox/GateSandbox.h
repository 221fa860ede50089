#pragma once
// The deep-space corner of the test levels: a black hole beyond the far end of the ship's loop
// spins its rings, pulls and swallows asteroids, and veils the camera black as the ship passes
// near; the solar system's sun with its coronas shines ahead, and a small planet beside the loop
// tints the camera with its atmosphere and warns as the ship skims it. The black-hole and planet
// managers are created here while no play state creates them and join the field's stand-in
// drivers; the session's player unit is the ship.

#include <OgreVector3.h>

#include <vector>

class BlackHole;
class BlackHoleManager;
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

private:
    template <typename T>
    T* createOwned();
    // Puts the sun ahead of the loop, the first planet beside it and the others around.
    void arrangePlanets();

    WorldDrivers& drivers;
    std::vector<void (*)()> destroyers; // the singletons created here, destroyed in reverse
    BlackHoleManager* blackHoles = nullptr;
    PlanetManager* planets = nullptr;
    BlackHole* blackHole = nullptr;
};
