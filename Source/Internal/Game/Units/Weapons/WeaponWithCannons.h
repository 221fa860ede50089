#pragma once
// A weapon with muzzles: its cannons fire in rotation by firing turns, an optional turret turns
// the weapon (or the whole ship) toward the best enemy in a cone with limited angular
// acceleration and speed, and a lock weapon spreads its owner's locked targets over the cannons.
// Base of every concrete weapon.

#include "Game/Units/Weapons/Weapon.h"
#include "Game/Units/Weapons/WeaponCannon.h"

#include <OgreQuaternion.h>

#include <vector>

class WeaponWithCannons : public Weapon
{
public:
    static constexpr float degreesToRadians = 0.017453292f;
    static constexpr float radiansToDegrees = 180.0f / 3.1415927f;
    // The turret looks for targets within the owner's radius plus this.
    static constexpr float turretReach = 1100.0f;
    // The radius of the sphere around a hull's shape, or its largest scale without a shape.
    static float boundingRadius(const Component* hull);
    // The highest firing turn a weapon counts to.
    static constexpr int32_t maximumTurn = 65535;

    WeaponWithCannons(XmlElement* element, ComponentOwner* owner);
    ~WeaponWithCannons() override;

    void reset() override;
    void saveWeaponData(XmlElement* element) override { saveTurretData(element); }
    void step() override;
    void refresh() override;
    int getCannonCount() const override { return static_cast<int>(cannons.size()); }
    void assignLockTargets() override;

    virtual void aimTurret();
    virtual Ogre::Vector3 getMuzzlePosition(int cannon);
    virtual Ogre::Quaternion getMuzzleOrientation(int cannon);
    virtual bool reachesAtFullSpeed() const { return reachDestinationAtFullAngularSpeed; }
    virtual bool aimsWithParentHull() const { return aimApplyingForceToParentHull; }
    virtual bool hasTurret() const { return maximumTurretAngle > 0.0f; }
    virtual int getFiringTurn() const { return firingTurn; }
    virtual void advanceFiringTurn();
    virtual void resetFiringTurn() { firingTurn = 0; }
    virtual int cannonCount() const { return static_cast<int>(cannons.size()); }
    virtual WeaponCannon* getCannon(int index) { return &cannons[static_cast<size_t>(index)]; }
    // The point the turret aims at; here the target's world position.
    virtual Ogre::Vector3 getAimPoint(Component* target);
    virtual void saveTurretData(XmlElement* element);
    // Reads "WeaponWithCannonsData" and "Cannons" (the constructor's own blocks).
    void loadTurretData(XmlElement* element);

    // The muzzle orientation before any dispersion.
    Ogre::Quaternion getTurretMuzzleOrientation(int cannon);
    int getTurnCount() const { return turnCount; }
    float getMaximumTurretAngle() const { return maximumTurretAngle; }
    float getAccelerationAngular() const { return accelerationAngular; }
    float getMaximumSpeedAngular() const { return maximumSpeedAngular; }
    const Ogre::Vector3& getTurretAngularVelocity() const { return turretAngularVelocity; }
    void setTurretAngularVelocity(const Ogre::Vector3& velocity) { turretAngularVelocity = velocity; }
    // The direction the weapon points at rest, in the world: its parent hull's orientation and
    // its own initial local orientation applied to +Z.
    Ogre::Vector3 getRestDirection() const;
    // Where the turret steers for the enemy at aim point A (world): A itself inside the turret's
    // cone, else the cone's edge toward A, 100 units out.
    Ogre::Vector3 limitAim(const Ogre::Vector3& position, const Ogre::Vector3& rest, const Ogre::Vector3& aim) const;

protected:
    // Turns the weapon (or the ship's root body) toward the point with the aim controller.
    void turnToward(const Ogre::Vector3& goal);
    // The top of the parent chain that carries a body: the ship's root hull.
    PhysicalObject* rootBody() const;
    // The cannons' turn count after loading: at least 1.
    void finishLoading();

    int32_t firingTurn = 0;
    int32_t turnCount = 0;
    float maximumTurretAngle = 0.0f; // radians
    float accelerationAngular = 0.0f;
    float maximumSpeedAngular = 0.0f;
    float firingOffsetLocalMultiplier = 0.0f;
    Ogre::Vector3 firingOffsetToAdd = Ogre::Vector3::ZERO;
    bool reachDestinationAtFullAngularSpeed = false;
    bool aimApplyingForceToParentHull = false;
    Ogre::Vector3 turretAngularVelocity = Ogre::Vector3::ZERO;
    std::vector<WeaponCannon> cannons;
};
