#pragma once
// What both weaponry containers offer the compound, units and the HUD: the casts to the AI and
// human kinds, the time since any weapon last fired, the behaviour that drives an AI weaponry
// (owned) with its target, and the weapons' ranges and launch velocities.

#include "Game/Units/Modules/Module.h"

class AIModuleWeaponry;
class ModuleWeaponryWeaponsAI;
class ModuleWeaponryWeaponsHuman;

class ModuleWeaponry : public Module
{
public:
    ModuleWeaponry(Compound* owner, const std::string& section);
    ~ModuleWeaponry() override;

    // Seconds since the latest shot of any weapon, at most 1000.
    virtual float getSecondsSinceAnyFire() = 0;
    // The behaviour's target; null without behaviour.
    virtual Element* getTarget();
    virtual void setTarget(Element* target);
    virtual AIModuleWeaponry* getBehaviour() const { return behaviour; }
    // Stores the pointer; the previous behaviour is not deleted.
    virtual void setBehaviour(AIModuleWeaponry* value) { behaviour = value; }
    virtual float getTargetDistanceSquared() = 0;
    // The largest range; -1 as soon as one weapon has none.
    virtual float getMaxRange() { return -1.0f; }
    virtual Ogre::Vector3 getLaunchVelocity() { return Ogre::Vector3::ZERO; }
    virtual Ogre::Vector3 getDirectLaunchVelocity() { return Ogre::Vector3::ZERO; }
    virtual bool launchesMissiles() { return false; }
    virtual ModuleWeaponryWeaponsAI* asAI() { return nullptr; }
    virtual ModuleWeaponryWeaponsHuman* asHuman() { return nullptr; }

protected:
    AIModuleWeaponry* behaviour = nullptr; // owned
};
