#pragma once
// What both movement containers offer the compound: the held AI movement behaviour and its
// target, and the propellers' command values with their time stamp. Shell for now.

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

    virtual MovementBehaviour* getBehaviour() const { return nullptr; }
    virtual Element* getTarget();
    virtual void setTarget(Element* target, float a, float b);
    virtual bool getBehaviourFlag();
    virtual Element* getBehaviourObject();
    // The propellers store both values and stamp the game time; the AI movement ignores them.
    virtual void setCommand(float a, float b);
    virtual float getCommandValue() const { return 0.0f; }
    // Game milliseconds of the last command.
    virtual uint32_t getCommandStamp() const { return 0; }
};
