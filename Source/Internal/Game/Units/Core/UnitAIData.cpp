/*
 * Moves one AI behaviour record between an XML element and the fields of UnitAIData. load and save
 * use the same attribute names, so what save writes load can read back; a renamed or added
 * attribute has to change in both.
 */
#include "Game/Units/Core/UnitAIData.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

void UnitAIData::load(const XmlElement* element)
{
    // A null element leaves the record as it was, so a fresh one keeps its defaults.
    if (!element)
        return;
    element->queryIntAttribute("AIFormationType", &formationType);
    element->queryFloatAttribute("AIFormationSeparationMultiplier", &formationSeparationMultiplier);
    element->queryIntAttribute("AIGroupBehaviourType", &groupBehaviourType);
    element->queryFloatAttribute("AIGroupBehaviourDistance", &groupBehaviourDistance);
    element->queryIntAttribute("AIGroupAttackBehaviourType", &groupAttackBehaviourType);
    element->queryFloatAttribute("AIGroupAttackSpeed", &groupAttackSpeed);
    element->queryIntAttribute("AIBehaviourType", &behaviourType);
    element->queryFloatAttribute("AIBehaviourDistance", &behaviourDistance);
    element->queryIntAttribute("AIAttackBehaviourType", &attackBehaviourType);
    element->queryFloatAttribute("AIAttackSpeed", &attackSpeed);
}

void UnitAIData::save(XmlElement* parent) const
{
    // Without a parent there is nothing to attach the record to, and nothing is written.
    if (!parent)
        return;
    XmlElement* record = XmlFile::addElement(parent, "BehaviourUnitAIData");
    record->setIntAttribute("AIFormationType", formationType);
    record->setFloatAttribute("AIFormationSeparationMultiplier", formationSeparationMultiplier);
    // The breaks split the attributes into three groups: formation, group behaviour and the unit's
    // own behaviour. They affect layout only, as load finds attributes by name.
    XmlFile::addLineBreak(record, 20);
    record->setIntAttribute("AIGroupBehaviourType", groupBehaviourType);
    record->setFloatAttribute("AIGroupBehaviourDistance", groupBehaviourDistance);
    record->setIntAttribute("AIGroupAttackBehaviourType", groupAttackBehaviourType);
    record->setFloatAttribute("AIGroupAttackSpeed", groupAttackSpeed);
    XmlFile::addLineBreak(record, 20);
    record->setIntAttribute("AIBehaviourType", behaviourType);
    record->setFloatAttribute("AIBehaviourDistance", behaviourDistance);
    record->setIntAttribute("AIAttackBehaviourType", attackBehaviourType);
    record->setFloatAttribute("AIAttackSpeed", attackSpeed);
    XmlFile::addLineBreak(record, 20);
}
