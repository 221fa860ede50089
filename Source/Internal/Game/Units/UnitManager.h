#pragma once
// Builds and keeps the units. Shell until units and AI: only the map from unit file names to
// unit types, holding the few unit files the game's own templates name.

#include <OgreVector.h>

#include <map>
#include <string>

class Element;
class Player;

class UnitManager
{
public:
    UnitManager();

    // The unit type of the file name; -1 for a name the map does not hold (logged).
    int findUnitType(const std::string& fileName) const;
    // The nearest unit of another player than owner; the shell answers null.
    Element* findNearestUnit(Player* owner, const Ogre::Vector3& position, bool armedOnly) const;

    std::map<std::string, int> fileTypes;
};
