#include "Game/Units/UnitManager.h"

#include "Game/ShellLog.h"

int UnitManager::getUnitType(const std::string& fileName) const
{
    const auto entry = unitTypes.find(fileName);
    if (entry != unitTypes.end())
        return entry->second;
    logShellCall("Unit manager", "getUnitType(\"" + fileName + "\") -> -1");
    return -1;
}

Element* UnitManager::findNearestUnit(Player*, const Ogre::Vector3&, bool) const
{
    return nullptr;
}
