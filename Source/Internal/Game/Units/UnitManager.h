#pragma once
// The units of a game: the unit-type table and its file map, the unit pools and the searches.
// Shell until units and AI: the file map is filled by hand and the searches find nothing.

#include <OgreVector.h>

#include <map>
#include <string>

class Element;
class Player;

class UnitManager
{
public:
    UnitManager() = default;

    // The unit type of a unit file; -1 (logged) for a file the table does not name.
    int getUnitType(const std::string& fileName) const;
    // The nearest unit of another player than owner; the shell answers null.
    Element* findNearestUnit(Player* owner, const Ogre::Vector3& position, bool armedOnly) const;

    std::map<std::string, int> unitTypes;
};
