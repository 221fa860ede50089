#pragma once
// The weaponry of computer-driven units: the weapon list with the AI weaponry behaviour, which
// it gives group queries and group triggers.

#include "Game/Units/Modules/ModuleWeaponryWeapons.h"

class ModuleWeaponryWeaponsAI : public ModuleWeaponryWeapons
{
public:
    ModuleWeaponryWeaponsAI(Compound* owner, XmlElement* root);

    ModuleWeaponryWeaponsAI* asAI() override { return this; }

    virtual bool isGroupReady(int group) const;
    virtual bool isAnyReady() const;
    virtual bool isGroupEngaged(int group) const;
    // The lowest group holding an engaged weapon; -1 when none.
    virtual int getFirstEngagedGroup() const;
    virtual void pressGroup(int group);
    virtual void releaseGroup(int group);
};
