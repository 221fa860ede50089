#pragma once
// The AI movement behaviour of a computer-controlled compound (an AI unit, or a homing
// projectile): it moves the owner towards a fixed point with an optional velocity, or after a
// hull of another element, by setting the owner's velocities directly. Every logic step it
// computes the wanted linear velocity (and, for the turning kinds, angular velocity), limits the
// change by the acceleration and the result by the speed limits. The kinds (0 to 6, the unit
// file's "AIModuleMovementType") differ in their step; they are in AIModuleMovementKinds.h.

#include "Game/Units/Modules/ModuleMovement.h"

#include <OgreVector.h>

class Component;
class Element;
class XmlElement;

class AIModuleMovement : public MovementBehaviour
{
public:
    // What one step of moveTowards reads of the unit and its surroundings, so that the step can
    // be computed apart from any body.
    struct MoveInputs
    {
        Ogre::Vector3 position = Ogre::Vector3::ZERO;
        Ogre::Vector3 velocity = Ogre::Vector3::ZERO;
        Ogre::Vector3 facing = Ogre::Vector3::UNIT_Z;
        Ogre::Vector3 point = Ogre::Vector3::ZERO;
        Ogre::Vector3 targetVelocity = Ogre::Vector3::ZERO;
        float acceleration = 0.0f;
        float minimumSpeed = 0.0f;
        float maximumSpeed = 0.0f;
        float speedFactor = 1.0f;
        float seconds = 0.01f;
        bool fullSpeed = false;
        bool pursuit = false;
        // The player's ship, when there is one that is not the target.
        bool avoidPlayer = false;
        Ogre::Vector3 playerPosition = Ogre::Vector3::ZERO;
        Ogre::Vector3 playerVelocity = Ogre::Vector3::ZERO;
        Ogre::Vector3 playerFacing = Ogre::Vector3::UNIT_Z;
    };

    AIModuleMovement(int kind, ModuleMovement* module, XmlElement* section);
    ~AIModuleMovement() override = default;
    AIModuleMovement(const AIModuleMovement&) = delete;
    AIModuleMovement& operator=(const AIModuleMovement&) = delete;

    // Once per logic step: brakes while the unit's behaviour type is 9, else the kind's step.
    virtual void step();
    virtual void reset();
    // The floating-origin shift moves the fixed target with the world.
    virtual void shiftOrigin(const Ogre::Vector3& offset);
    // Writes the kind and its data blocks into the "MOVEMENTAI" element.
    virtual void save(XmlElement* section) const;
    virtual void moveStep() = 0;
    void setTargetPoint(const Ogre::Vector3& point, const Ogre::Vector3& velocity, bool fullSpeed,
                        bool untilDead) override;
    virtual void setTargetComponent(Component* component, bool fullSpeed, bool untilDead);
    // With the until-dead flag: done once the followed element is dead, unless on a launch run.
    bool isTargetDone() const override;
    virtual bool isOnLaunchRun() const;
    virtual void restart() { reset(); }
    Ogre::Vector3 getTargetPosition() const override;
    // Where the unit is headed: the target position.
    Ogre::Vector3 getPosition() const override { return getTargetPosition(); }
    virtual Component* getTargetComponent() const { return targetComponent; }
    virtual Ogre::Vector3 getTargetVelocity() const;
    virtual bool isFullSpeedRequested() const { return fullSpeed; }
    virtual ModuleMovement* getModule() const { return module; }
    virtual Element* getUnit() const { return unit; }
    virtual float getAcceleration() const { return 0.0f; }
    virtual float getMinimumSpeed() const { return 0.0f; }
    virtual float getMaximumSpeed() const { return 0.0f; }
    virtual bool reachesAtFullLinearSpeed() const { return fullSpeed; }
    virtual float getAccelerationAngular() const { return 0.0f; }
    virtual float getMaximumSpeedAngular() const { return 0.0f; }
    virtual bool reachesAtFullAngularSpeed() const { return false; }
    virtual void setSpeedFactor(float factor) { speedFactor = factor; }
    virtual void moveToTarget();
    virtual void pursueTarget();
    virtual void turnTowards(const Ogre::Vector3& point);
    virtual void moveTowards(const Ogre::Vector3& point, bool pursuit);
    virtual void brake();
    virtual void brakeLinear();
    virtual void brakeAngular();

    int getKind() const { return kind; }
    float getSpeedFactor() const { return speedFactor; }
    bool isUntilDead() const { return untilDead; }

    // The new linear velocity of one moveTowards step.
    static Ogre::Vector3 computeVelocity(const MoveInputs& in);
    // Where a unit at position with velocity meets a target at point moving with targetVelocity
    // (two passes); the point itself when there is no lead to compute.
    static Ogre::Vector3 computeIntercept(const Ogre::Vector3& point, const Ogre::Vector3& targetVelocity,
                                          const Ogre::Vector3& position, const Ogre::Vector3& velocity,
                                          float acceleration, float maximumSpeed, bool isProjectile);
    // The pursuit's speed factor at angle (radians) between the facing and the target: 1 under
    // 10 degrees, falling to 0.1 at 90 degrees and beyond.
    static float pursuitFactor(float angle);
    // A change limited to the length limit (applied only above a squared length of 1e-10).
    static Ogre::Vector3 limitLength(const Ogre::Vector3& change, float limit);

protected:
    // The logic step's length in seconds.
    static float stepSeconds();

    int kind;
    ModuleMovement* module;  // not owned
    Element* unit;           // not owned
    Component* targetComponent = nullptr; // not owned
    float speedFactor = 1.0f;
    Ogre::Vector3 targetPoint = Ogre::Vector3::ZERO;
    Ogre::Vector3 targetVelocity = Ogre::Vector3::ZERO;
    bool fullSpeed = false;
    bool untilDead = false;
};
