#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"

int ModuleWeaponryWeaponsHuman::getPrimaryWeaponCount()
{
    log("getPrimaryWeaponCount() -> 0");
    return 0;
}

void ModuleWeaponryWeaponsHuman::setWeaponCounts(int count)
{
    log("setWeaponCounts(" + std::to_string(count) + ")");
}

float ModuleWeaponryWeaponsHuman::getReloadProgress(int group)
{
    log("getReloadProgress(" + std::to_string(group) + ") -> 0");
    return 0.0f;
}

float ModuleWeaponryWeaponsHuman::getWeaponGauge(int group)
{
    log("getWeaponGauge(" + std::to_string(group) + ") -> 0");
    return 0.0f;
}

float ModuleWeaponryWeaponsHuman::findWeaponAnswer(int a)
{
    log("findWeaponAnswer(" + std::to_string(a) + ") -> 0");
    return 0.0f;
}

unsigned ModuleWeaponryWeaponsHuman::getLargestWeaponAnswer()
{
    log("getLargestWeaponAnswer() -> 0");
    return 0;
}
