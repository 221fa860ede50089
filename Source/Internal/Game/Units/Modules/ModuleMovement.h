#pragma once
// What both movement containers offer the compound: the held AI movement behaviour and its
// target, the last time the container produced motion, and the boost (a value over a duration,
// and its charge), which only the propellers carry out.

#include "Game/Units/Modules/Module.h"

#include <cstdint>

// The AI movement behaviour that a movement container may hold.
class MovementBehaviour
{
public:
    virtual ~MovementBehaviour() = default;
    virtual Ogre::Vector3 getPosition() const = 0;
};

class ModuleMovement : public Module
{
public:
    using Module::Module;

    void reset() override;
    virtual MovementBehaviour* getBehaviour() const { return nullptr; }
    virtual Element* getTarget();
    virtual void setTarget(Element* target, float a, float b);
    virtual bool getBehaviourFlag();
    virtual Element* getBehaviourObject();
    // A boost of the amount over seconds; the AI movement has none.
    virtual void setCommand(float amount, float seconds);
    // The boost charge, 0..1; 0 without propellers.
    virtual float getCommandValue() const { return 0.0f; }
    // Game milliseconds of the last time the container produced motion.
    virtual uint32_t getCommandStamp() const { return lastActiveTime; }

protected:
    uint32_t lastActiveTime = 0;
};
