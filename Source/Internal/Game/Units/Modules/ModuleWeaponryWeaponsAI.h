#pragma once
// The AI weaponry of a unit file's "WEAPONRYWEAPONSAI" section. Shell for now.

#include "Game/Units/Modules/ModuleWeaponry.h"

class ModuleWeaponryWeaponsAI : public ModuleWeaponry
{
public:
    ModuleWeaponryWeaponsAI(Compound* owner, XmlElement* root) : ModuleWeaponry(owner, root, "WEAPONRYWEAPONSAI") {}
};
