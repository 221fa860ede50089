#include "Game/Units/Core/UnitManager.h"

#include "Game/ShellLog.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Physics/Component.h"

#include <algorithm>
#include <cmath>
#include <limits>

UnitManager::UnitManager()
    : fileTypes{{"SoulCarrier.xml", 9}, {"Drone.xml", 10}, {"Stinger.xml", 11}, {"Warden.xml", 12}}
{
}

int UnitManager::findUnitType(const std::string& fileName) const
{
    const auto found = fileTypes.find(fileName);
    if (found != fileTypes.end())
        return found->second;
    logShellCall("Unit manager", "no unit type for \"" + fileName + "\"");
    return -1;
}

Element* UnitManager::findNearestUnitElement(int playerId, const Ogre::Vector3& position)
{
    logFirst("findNearestUnit", unitLogged);
    return nearestElement(playerId, position, nullptr, 0.0f);
}

void UnitManager::addTarget(Element* element)
{
    if (element && std::find(targets.begin(), targets.end(), element) == targets.end())
        targets.push_back(element);
}

void UnitManager::removeTarget(Element* element)
{
    targets.erase(std::remove(targets.begin(), targets.end(), element), targets.end());
}

void UnitManager::logFirst(const char* call, bool& logged)
{
    if (logged)
        return;
    logged = true;
    logShellCall("UnitManager", std::string(call) + " over " + std::to_string(targets.size()) +
                                    " target units (first call; later ones not logged)");
}

Component* UnitManager::nearest(int playerId, const Ogre::Vector3& position, const Ogre::Vector3* direction,
                                float cone) const
{
    Element* element = nearestElement(playerId, position, direction, cone);
    return element ? element->getMainHull() : nullptr;
}

Element* UnitManager::nearestElement(int playerId, const Ogre::Vector3& position, const Ogre::Vector3* direction,
                                     float cone) const
{
    Element* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    const float cosine = std::cos(cone);
    for (Element* element : targets)
    {
        if (element->isDead() || element->isDestroyed())
            continue;
        const Player* owner = element->getOwner();
        if (owner && owner->getIndex() == playerId)
            continue;
        Component* hull = element->getMainHull();
        if (!hull)
            continue;
        const Ogre::Vector3 offset = hull->getWorldPosition() - position;
        const float distance = offset.squaredLength();
        if (direction && distance > 0.0f && direction->dotProduct(offset) / std::sqrt(distance) < cosine)
            continue;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = element;
        }
    }
    return best;
}

Component* UnitManager::findNearestUnit(int playerId, const Ogre::Vector3& position, bool)
{
    logFirst("findNearestUnit", unitLogged);
    return nearest(playerId, position, nullptr, 0.0f);
}

Component* UnitManager::findNearestTargetFrom(int playerId, const Ogre::Vector3& position,
                                              const Ogre::Vector3& direction, float cone, bool)
{
    logFirst("findNearestTargetFrom", fromLogged);
    const Ogre::Vector3 axis = direction.normalisedCopy();
    return nearest(playerId, position, &axis, cone);
}

Component* UnitManager::findNearestTarget(int playerId, const Ogre::Vector3& position)
{
    logFirst("findNearestTarget", targetLogged);
    return nearest(playerId, position, nullptr, 0.0f);
}
