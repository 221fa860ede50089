#include "Game/Units/Modules/AIModuleWeaponry.h"

#include "Game/ShellLog.h"

AIModuleWeaponry::AIModuleWeaponry(ModuleWeaponryWeaponsAI* weaponry) : weaponry(weaponry) {}

void AIModuleWeaponry::step()
{
    if (steps++ == 0)
        logShellCall("AI weaponry " + describe(this), "step() (idle; later steps not logged)");
}
