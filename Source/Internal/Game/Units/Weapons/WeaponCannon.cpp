/*
 * Moves one cannon's settings between its XML element and memory, where the roll is kept in
 * radians although the file has degrees. load() and save() use the same attribute names, so a name
 * changed in one must change in the other.
 */
#include "Game/Units/Weapons/WeaponCannon.h"

#include "Game/Units/Weapons/WeaponWithCannons.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <string>

void WeaponCannon::load(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponCannonData") : nullptr;
    if (!data)
        return;
    data->queryIntAttribute("FiringTurnStart", &firingTurnStart);
    data->queryIntAttribute("FiringTurnEnd", &firingTurnEnd);
    // Starts from the present roll, so a failed query changes nothing; a result of 0 means the
    // value was read. A Roll of 90 is kept as about 1.571.
    float degrees = roll * WeaponWithCannons::radiansToDegrees;
    if (data->queryFloatAttribute("Roll", &degrees) == 0)
        roll = degrees * WeaponWithCannons::degreesToRadians;
    data->queryVector3Attribute("FiringPosition", &firingPosition);
    data->queryVector3Attribute("FiringDirection", &firingDirection);
}

void WeaponCannon::save(XmlElement* element) const
{
    if (!element)
        return;
    const std::string spacer(23, ' ');
    XmlElement* data = new XmlElement("WeaponCannonData");
    data->setIntAttribute("FiringTurnStart", firingTurnStart);
    data->setUnsignedAttribute("FiringTurnEnd", static_cast<unsigned>(firingTurnEnd));
    data->setFloatAttribute("Roll", roll * WeaponWithCannons::radiansToDegrees);
    // The "$" attributes hold 23 blanks between the real ones, and load() does not read them.
    data->setAttribute("$", spacer.c_str());
    data->setVector3Attribute("FiringPosition", firingPosition);
    data->setAttribute("$", spacer.c_str());
    data->setVector3Attribute("FiringDirection", firingDirection);
    element->linkEndChild(data);
}
