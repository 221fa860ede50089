/*
 * Reads the launcher's unit settings, builds the launched units and gives them their first orders.
 * A shot passes from launchFromCannon, which works out the muzzle, through launchUnit to
 * createUnit, which picks the owning player, asks the unit manager for the unit and hands it to
 * prepareLaunched. Soul launchers take their count from the goal manager instead of the ammunition
 * of the base class, so hasAmmo, consumeAmmo and createUnit have to agree on which of the two is
 * spent.
 */
#include "Game/Units/Weapons/WeaponUnit.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleMovement.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Prompter.h"

// Shared by all weapons of this class, so a type that fails is logged once however many launchers
// use it.
std::set<int32_t> WeaponUnit::reportedTypes;

namespace
{
// Reads the live counter on each call. Without a goal manager the count is 0, so a soul launcher
// then counts as empty.
int soulCount()
{
    const GoalManager* goals = Singleton<GoalManager>::instance;
    return goals ? goals->CurrentSoulsCounter : 0;
}
}

WeaponUnit::WeaponUnit(XmlElement* element, ComponentOwner* owner) : WeaponCompoundObject(element, owner)
{
    loadUnitData(element);
    weaponType = WeaponFactory::unit;
    WeaponUnit::reset();
}

WeaponUnit::~WeaponUnit() = default;

// Without the data block the defaults stay: type -1, distance 0 and damage 0. The checks on the
// type only log; the value read is kept either way, and saveUnitData writes it back unchanged.
void WeaponUnit::loadUnitData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponUnitData") : nullptr;
    if (!data)
        return;
    if (data->queryIntAttribute("UnitType", &unitType) == XmlElement::queryFound)
    {
        // Said when the file is read: the launcher itself would only find out when it first fires.
        const UnitManager* units = Singleton<UnitManager>::instance;
        if (unitType == -1)
            logFileLine(data, "\"UnitType\" -1 is the players' ships, which no weapon launches; the weapon "
                              "launches nothing");
        else if (units && units->findUnitFile(unitType).empty())
            logFileLine(data, "\"UnitType\" " + std::to_string(unitType) +
                                  " is not in the unit-type table; the weapon launches nothing");
    }
    data->queryFloatAttribute("DistanceToTravel", &distanceToTravel);
    data->queryFloatAttribute("DamageOnImpact", &damageOnImpact);
}

void WeaponUnit::saveUnitData(XmlElement* element)
{
    if (!element)
        return;
    saveCompoundObjectData(element);
    XmlElement* data = new XmlElement("WeaponUnitData");
    data->setIntAttribute("UnitType", unitType);
    data->setFloatAttribute("DistanceToTravel", distanceToTravel);
    data->setFloatAttribute("DamageOnImpact", damageOnImpact);
    element->linkEndChild(data);
}

void WeaponUnit::reset()
{
    WeaponCompoundObject::reset();
    resetState();
}

void WeaponUnit::refresh()
{
    WeaponCompoundObject::refresh();
    resetState();
}

bool WeaponUnit::hasAmmo()
{
    if (unitType == soulType)
        return soulCount() != 0;
    return WeaponCompoundObject::hasAmmo();
}

void WeaponUnit::consumeAmmo()
{
    // A soul is spent by createUnit once the unit exists: a launch that builds nothing keeps it.
    if (unitType != soulType)
        WeaponCompoundObject::consumeAmmo();
}

// The cue for an empty soul launcher needs an owner with a prompter, and stampCue marks the time
// that canRepeatCue goes by. It comes on top of the normal firing path: the base fire runs whether
// or not the cue was given.
void WeaponUnit::fire()
{
    Element* owner = getOwnerElementOf();
    if (unitType == soulType && owner && owner->getPrompter() && !hasAmmo() && canRepeatCue())
    {
        stampCue();
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(75, Ogre::Vector3::ZERO, 1.0f, 0.0f);
        owner->getPrompter()->setText(0.0f, 1.0f, toGlyphNumeral(soulCount()), true, 0.0f);
    }
    WeaponCompoundObject::fire();
}

// The index must be that of an existing cannon, since the muzzle getters don't check it. A null
// result means that nothing was launched.
Element* WeaponUnit::launchFromCannon(int cannon)
{
    const Ogre::Quaternion orientation = getMuzzleOrientation(cannon);
    const Ogre::Vector3 position = getMuzzlePosition(cannon);
    return launchUnit(position, orientation);
}

Unit* WeaponUnit::launchUnit(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    return createUnit(unitType, position, orientation);
}

Unit* WeaponUnit::createUnit(int32_t type, const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    Player* player = getOwnerPlayer();
    // Souls of a human player change sides here. A missing session leaves player null, which the
    // checks below treat as a failed launch, so no soul is spent.
    if (type == soulType && player && !isOwnerAI())
    {
        const SessionManager* session = Singleton<SessionManager>::instance;
        player = session ? session->adversaryPlayer : nullptr;
    }
    UnitManager* units = Singleton<UnitManager>::instance;
    UnitAI* unit = units && player ? units->createUnit(type, player, position, orientation, 1.0f, false) : nullptr;
    if (!unit)
    {
        // No unit manager, no player to own the unit or no unit of that type: nothing flies.
        if (reportedTypes.insert(type).second)
            logLine("Weapon: unit type " + std::to_string(type) + " launched nothing (" +
                        (player ? "the unit manager built no unit" : "no player to own it") + ")",
                    2);
        return nullptr;
    }
    unit->setAlpha(1.0f);
    prepareLaunched(unit);
    if (unitType == soulType)
    {
        // The event goes out before the HUD text is built, so soulCount() below already includes
        // any change the goal manager makes while handling it.
        if (GoalManager* goals = Singleton<GoalManager>::instance)
            goals->onEvent(soulSpentEvent);
        if (HudManager* hud = Singleton<HudManager>::instance)
            hud->setPrompterText(HudManager::secondPrompter, toGlyphNumeral(soulCount()), 0.0f, 3.0f, true, 0.0f);
    }
    return unit;
}

// The goal is the behaviour's present target position pushed along the hull's +Z. With that
// position at (0, 0, 0), an unrotated hull and a distance of 500, the unit is sent to (0, 0, 500).
void WeaponUnit::prepareLaunched(Unit* unit)
{
    UnitAI* ai = unit ? unit->asUnitAI() : nullptr;
    if (!ai)
        return;
    ai->setContactDamage(damageOnImpact);
    ModuleMovement* movement = ai->getMovement();
    MovementBehaviour* behaviour = movement ? movement->getBehaviour() : nullptr;
    Ogre::Vector3 goal;
    if (behaviour)
        goal = behaviour->getTargetPosition();
    else
        ai->getPosition(goal);
    const Component* hull = ai->getHull(0);
    // A unit without a hull is taken to face the world's +Z.
    const Ogre::Quaternion facing = hull ? hull->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
    goal += (facing * Ogre::Vector3::UNIT_Z) * distanceToTravel;
    if (behaviour)
        behaviour->setTargetPoint(goal, Ogre::Vector3::ZERO, true, false);
    // Set after the movement target, so the agent enters its launch run with the goal already in
    // place.
    if (UnitAgent* agent = ai->getAgent())
        agent->state = UnitAgent::stateLaunchRun;
}

void WeaponUnit::playLaunchSound(const Ogre::Vector3& position)
{
    // Only the players' ships make launch sounds.
    Element* owner = getOwnerElementOf();
    if (!owner || !owner->asUnitHuman())
        return;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(42, position, 1.0f, 0.05f);
}
