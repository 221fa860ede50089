#pragma once
// The human weaponry of a unit file's "WEAPONRYWEAPONSHUMAN" section: weapons in groups, each
// with a selected weapon and an available count. Shell for now.

#include "Game/Units/Modules/ModuleWeaponry.h"

class ModuleWeaponryWeaponsHuman : public ModuleWeaponry
{
public:
    ModuleWeaponryWeaponsHuman(Compound* owner, XmlElement* root)
        : ModuleWeaponry(owner, root, "WEAPONRYWEAPONSHUMAN")
    {
    }

    ModuleWeaponryWeaponsHuman* asHuman() override { return this; }
    virtual int getPrimaryWeaponCount();
    virtual void setWeaponCounts(int count);
    virtual float getReloadProgress(int group);
    virtual float getWeaponGauge(int group);
    virtual float findWeaponAnswer(int a);
    virtual unsigned getLargestWeaponAnswer();
};
