#pragma once
// What both movement containers offer the compound: the held AI movement behaviour and its
// target, the last time the container produced motion, and the boost (a value over a duration,
// and its charge), which only the propellers carry out.

#include "Game/Units/Modules/Module.h"

#include <cstdint>

// The AI movement behaviour that a movement container may hold. Unit groups and agents give
// their movement orders through it: a point to fly to with the velocity to match there, whether
// to arrive at full speed, and whether the order lasts until the followed target is dead.
class MovementBehaviour
{
public:
    virtual ~MovementBehaviour() = default;
    virtual Ogre::Vector3 getPosition() const = 0;
    virtual void setTargetPoint(const Ogre::Vector3& /*point*/, const Ogre::Vector3& /*velocity*/,
                                bool /*fullSpeed*/, bool /*untilDead*/)
    {
    }
    // Whether the current order is over, so that the unit may be given a new one.
    virtual bool isTargetDone() const { return false; }
    // Where the current order leads.
    virtual Ogre::Vector3 getTargetPosition() const { return getPosition(); }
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
