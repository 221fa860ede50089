#pragma once
// The asteroid-field corner of the test levels: the ship flies a scripted loop through a field of
// 300 asteroids that streams around it, inside cloud shells and ether rays that stretch with its
// speed. A timer fires the affector types 0 to 13 in turn and a debris burst of each family ahead
// of the ship; type-0 spheres are set on the nearest asteroid and push it away, and one asteroid
// is killed for its flash. The world managers it needs are created here while no play state
// creates them, and driven through the stand-in drivers. A show that needs only those managers
// asks for them without the field: no asteroids, shells, rays or timed effects crowd its frame.

#include "Game/States/Sandbox/OwnedSingletons.h"

#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/World/Fields/Affector.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <vector>

class Affector;
class AffectorManager;
class Asteroid;
class AsteroidManager;
class CloudLayer;
class DebrisManager;
class Element;
class EtherField;

class FieldSandbox : public AffectorHolder
{
public:
    // The ship element is moved along the loop (not owned; null flies nothing). Without the
    // field shown only the world managers are made.
    explicit FieldSandbox(Element* ship, bool fieldShown = true);
    ~FieldSandbox() override;
    FieldSandbox(const FieldSandbox&) = delete;
    FieldSandbox& operator=(const FieldSandbox&) = delete;

    // The ship to fly from now on (null: none).
    void setShip(Element* element) { ship = element; }

    // Once per logic step.
    void fixedUpdate();
    // Once per pass: the flight and the timer on render steps, then the backdrop and the managers.
    void update();

    WorldDrivers& getDrivers() { return drivers; }
    const Ogre::Vector3& getShipPosition() const { return shipPosition; }
    int getAffectorsFired() const { return affectorsFired; }
    int getBurstsFired() const { return burstsFired; }
    bool hasKilledAsteroid() const { return killedAsteroid; }
    bool isFieldShown() const { return fieldShown; }
    // The loop's point at the angle (before any origin shift).
    static Ogre::Vector3 loopPoint(float angle);
    // The permanent affector placed last, while it is in play (null: none).
    Affector* getPermanentAffector() const { return permanentAffector; }

    void dropAffector(Affector* affector) override;

private:
    void fly(float seconds);
    void fireTimer();
    // The nearest solid asteroid of the size (0 small, 1 medium, 2 large); null for none.
    Asteroid* nearestAsteroid(size_t size) const;

    Element* ship;
    bool fieldShown;
    WorldDrivers drivers;
    OwnedSingletons owned; // the singletons this sandbox made, destroyed in reverse
    AsteroidManager* asteroids = nullptr;
    AffectorManager* affectors = nullptr;
    DebrisManager* debris = nullptr;
    CloudLayer* clouds = nullptr;
    EtherField* ether = nullptr;
    float angle = 0.0f;
    Ogre::Vector3 loopOffset = Ogre::Vector3::ZERO; // the origin shifts so far
    Ogre::Vector3 shipPosition = Ogre::Vector3::ZERO;
    Ogre::Vector3 shipVelocity = Ogre::Vector3::ZERO;
    Ogre::Quaternion shipOrientation = Ogre::Quaternion::IDENTITY;
    uint32_t nextEventMs = 0;
    int affectorsFired = 0;
    int burstsFired = 0;
    // The affector of a permanent type (7 and 8: they stay until someone ends them) placed last.
    Affector* permanentAffector = nullptr;
    bool killedAsteroid = false;
};
