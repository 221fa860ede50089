#pragma once
// Keeps the units in play and answers the target searches of weapons and projectiles. Shell until
// units and AI: the searches run over the elements registered as target units (the sandbox's
// dummies) and log their first call of each kind. A unit of a player is every registered element
// whose owner's index differs from the asking player's id (an element without owner is everyone's
// target); the answer is the found unit's main hull.

#include <OgreVector3.h>

#include <map>
#include <string>
#include <vector>

class Component;
class Element;
class Player;

class UnitManager
{
public:
    UnitManager();

    // The unit type of the file name; -1 for a name the map does not hold (logged).
    int findUnitType(const std::string& fileName) const;
    // The nearest unit element of another player (null without one).
    Element* findNearestUnitElement(int playerId, const Ogre::Vector3& position);

    // Target units are not owned; callers remove them before deleting them.
    void addTarget(Element* element);
    void removeTarget(Element* element);
    void clearTargets() { targets.clear(); }
    const std::vector<Element*>& getTargets() const { return targets; }

    // The nearest unit of another player; activeWeaponOnly is not used by the shell.
    Component* findNearestUnit(int playerId, const Ogre::Vector3& position, bool activeWeaponOnly);
    // The nearest unit of another player within the cone (half angle in radians) around direction.
    Component* findNearestTargetFrom(int playerId, const Ogre::Vector3& position, const Ogre::Vector3& direction,
                                     float cone, bool weaponFilter);
    Component* findNearestTarget(int playerId, const Ogre::Vector3& position);

    std::map<std::string, int> fileTypes;

private:
    Element* nearestElement(int playerId, const Ogre::Vector3& position, const Ogre::Vector3* direction,
                            float cone) const;
    Component* nearest(int playerId, const Ogre::Vector3& position, const Ogre::Vector3* direction, float cone) const;
    void logFirst(const char* call, bool& logged);

    std::vector<Element*> targets;
    bool unitLogged = false;
    bool fromLogged = false;
    bool targetLogged = false;
};
