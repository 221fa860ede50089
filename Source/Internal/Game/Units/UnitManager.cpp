/*
 * Translates unit file names to type numbers through a fixed table filled at construction; the
 * search for a nearby unit finds none.
 */
#include "Game/Units/UnitManager.h"

#include "Game/ShellLog.h"

UnitManager::UnitManager()
    : fileTypes{{"SoulCarrier.xml", 9}, {"Drone.xml", 10}, {"Stinger.xml", 11}, {"Warden.xml", 12}}
{
}

int UnitManager::findUnitType(const std::string& fileName) const
{
    // The match is exact, including case: "Drone.xml" gives 10, "drone.xml" gives -1.
    const auto found = fileTypes.find(fileName);
    if (found != fileTypes.end())
        return found->second;
    logShellCall("Unit manager", "no unit type for \"" + fileName + "\"");
    return -1;
}

Element* UnitManager::findNearestUnit(Player*, const Ogre::Vector3&, bool) const
{
    return nullptr;
}
