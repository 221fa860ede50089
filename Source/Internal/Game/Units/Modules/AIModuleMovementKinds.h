#pragma once
// The seven AI movement kinds of a unit file's "MOVEMENTAI" section:
// 0 move to the target; 1 the same, facing the weaponry's target; 2 as 0; 3 pursuit that also
// straightens the hull chain; 4 and 5 pursuit; 6 oriented pursuit. Kind 0 reads the
// "AIModuleMovementDirectData" block; the turning kinds add an angular block
// ("AIModuleMovementOrientedData" for kind 6, "AIModuleMovementDirectWithOrientationData" for the
// others), and each writes back the blocks it reads.

#include "Game/Units/Modules/AIModuleMovement.h"

class AIModuleMovementDirect : public AIModuleMovement
{
public:
    AIModuleMovementDirect(ModuleMovement* module, XmlElement* section, int kind = 0);

    void save(XmlElement* section) const override;
    void moveStep() override { moveToTarget(); }
    float getAcceleration() const override { return acceleration; }
    float getMinimumSpeed() const override { return minimumSpeed; }
    float getMaximumSpeed() const override { return maximumSpeed; }
    bool reachesAtFullLinearSpeed() const override { return fullSpeed || fullLinearSpeed; }

protected:
    float acceleration = 0.0f;
    float minimumSpeed = 0.0f;
    float maximumSpeed = 0.0f;
    bool fullLinearSpeed = false;
};

class AIModuleMovementDirectWithOrientation : public AIModuleMovementDirect
{
public:
    // block: the angular data block the kind reads and writes.
    AIModuleMovementDirectWithOrientation(ModuleMovement* module, XmlElement* section, int kind = 1,
                                          const char* block = "AIModuleMovementDirectWithOrientationData");

    void save(XmlElement* section) const override;
    // Moves to the target and turns towards the weaponry's target, when it has one.
    void moveStep() override;
    float getAccelerationAngular() const override { return accelerationAngular; }
    float getMaximumSpeedAngular() const override { return maximumSpeedAngular; }
    bool reachesAtFullAngularSpeed() const override { return fullAngularSpeed; }

protected:
    const char* block;
    float accelerationAngular = 0.0f;
    float maximumSpeedAngular = 0.0f;
    bool fullAngularSpeed = false;
};

class AIModuleMovementType2 : public AIModuleMovementDirect
{
public:
    AIModuleMovementType2(ModuleMovement* module, XmlElement* section) : AIModuleMovementDirect(module, section, 2) {}
};

// Pursuit, then a push that straightens the hull chain: the first hull pulled along its
// direction, the last one pulled back at its tail.
class AIModuleMovementType3 : public AIModuleMovementDirectWithOrientation
{
public:
    AIModuleMovementType3(ModuleMovement* module, XmlElement* section)
        : AIModuleMovementDirectWithOrientation(module, section, 3)
    {
    }
    void moveStep() override;
};

class AIModuleMovementType4 : public AIModuleMovementDirectWithOrientation
{
public:
    AIModuleMovementType4(ModuleMovement* module, XmlElement* section)
        : AIModuleMovementDirectWithOrientation(module, section, 4)
    {
    }
    void moveStep() override { pursueTarget(); }
};

class AIModuleMovementType5 : public AIModuleMovementDirectWithOrientation
{
public:
    AIModuleMovementType5(ModuleMovement* module, XmlElement* section)
        : AIModuleMovementDirectWithOrientation(module, section, 5)
    {
    }
    void moveStep() override { pursueTarget(); }
};

class AIModuleMovementOriented : public AIModuleMovementDirectWithOrientation
{
public:
    AIModuleMovementOriented(ModuleMovement* module, XmlElement* section)
        : AIModuleMovementDirectWithOrientation(module, section, 6, "AIModuleMovementOrientedData")
    {
    }
    void moveStep() override { pursueTarget(); }
};

// The behaviour of the kind for the module, reading section; null for a kind outside 0 to 6.
AIModuleMovement* createMovementBehaviour(int kind, ModuleMovement* module, XmlElement* section);
