#pragma once
// What both weaponry containers offer the compound: the human cast, the time since the last
// shot, the target of the weaponry's behaviour and the hover distance. Shell for now.

#include "Game/Units/Modules/Module.h"

class ModuleWeaponryWeaponsHuman;

class ModuleWeaponry : public Module
{
public:
    using Module::Module;

    virtual ModuleWeaponryWeaponsHuman* asHuman() { return nullptr; }
    // Seconds, at most 1000.
    virtual float getSecondsSinceLastShot();
    virtual Element* getTarget();
    virtual void setTarget(Element* target);
    virtual float getHoverDistance();
};
