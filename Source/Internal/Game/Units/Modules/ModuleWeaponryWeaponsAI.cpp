/*
 * Turns questions and orders about a whole weapon group into calls on its weapons. The queries
 * stop at the first weapon that matches, so one ready or engaged weapon speaks for its group, and
 * an empty group answers false. The group index is used unchecked and must lie in 0 to 4.
 */
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"

#include "Game/Units/Modules/AIModuleWeaponry.h"
#include "Game/Units/Weapons/Weapon.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

ModuleWeaponryWeaponsAI::ModuleWeaponryWeaponsAI(Compound* owner, XmlElement* root)
    : ModuleWeaponryWeapons(owner, root, "WEAPONRYWEAPONSAI")
{
    // Without a root or without this section, the behaviour stays as the base constructor left it.
    if (root && root->firstChildElement("WEAPONRYWEAPONSAI"))
        behaviour = new AIModuleWeaponry(this);
}

bool ModuleWeaponryWeaponsAI::isGroupReady(int group) const
{
    for (Weapon* weapon : groups[static_cast<size_t>(group)])
        if (weapon->isReady())
            return true;
    return false;
}

bool ModuleWeaponryWeaponsAI::isAnyReady() const
{
    for (int group = 0; group < groupCount; ++group)
        if (isGroupReady(group))
            return true;
    return false;
}

bool ModuleWeaponryWeaponsAI::isGroupEngaged(int group) const
{
    for (Weapon* weapon : groups[static_cast<size_t>(group)])
        if (weapon->isEngaged())
            return true;
    return false;
}

int ModuleWeaponryWeaponsAI::getFirstEngagedGroup() const
{
    // Searches upwards: with groups 1 and 3 engaged it returns 1.
    for (int group = 0; group < groupCount; ++group)
        if (isGroupEngaged(group))
            return group;
    return -1;
}

void ModuleWeaponryWeaponsAI::pressGroup(int group)
{
    for (Weapon* weapon : groups[static_cast<size_t>(group)])
        weapon->triggerPress();
}

void ModuleWeaponryWeaponsAI::releaseGroup(int group)
{
    // Release goes through triggerHeld, the same entry the human weaponry calls when a button is
    // let go.
    for (Weapon* weapon : groups[static_cast<size_t>(group)])
        weapon->triggerHeld();
}
