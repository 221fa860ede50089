/*
 * Each logic step boils down to one yes or no, turned into presses or releases of weapon groups.
 * The step goes through update to decide, and the answer leads to fire or hold, which ask the
 * weapon container about each group in turn. The target has to be set beforehand: without one the
 * answer is no, and engaged groups are let go. The small group methods only forward to the
 * container and answer false or -1 when there is none.
 */
#include "Game/Units/Modules/AIModuleWeaponry.h"

#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsAI.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float facingLimit = 1.0471976f; // 60 degrees
constexpr float nearHuman = 900.0f;       // 30 units, squared
}

AIModuleWeaponry::AIModuleWeaponry(ModuleWeaponryWeaponsAI* weaponry)
    : weaponry(weaponry), unit(weaponry ? weaponry->getOwner() : nullptr)
{
}

void AIModuleWeaponry::step()
{
    ++steps;
    update();
}

void AIModuleWeaponry::update()
{
    if (!weaponry || !weaponry->isComputerControlled())
        return;
    if (decide())
        fire();
    else
        hold();
}

bool AIModuleWeaponry::decide()
{
    if (!target || !unit)
        return false;
    Ogre::Vector3 position;
    unit->getPosition(position);
    Ogre::Vector3 targetPosition;
    target->getPosition(targetPosition);
    // A boss is answered before the distance tests, so it fires at a target at any distance.
    UnitAI* self = unit->asUnitAI();
    if (self && self->isBoss())
        return true;

    const Ogre::Vector3 away = position - targetPosition;
    const float distanceSquared = away.squaredLength();
    const float nearest = weaponry->getTargetDistanceSquared();
    const float size = unit->getMeanScale();
    // The outer limit grows slowly with size: a unit of mean scale 2 gets 2 * 5 + 1000 = 1010
    // units. The negated comparison also refuses a distance that is not a number.
    const float reach = size * 5.0f + 1000.0f;
    if (!(nearest < reach * reach))
        return false;
    // An owner that is no UnitAI has no behaviour or agent to ask, so the reach test alone
    // decides.
    if (!self)
        return true;

    const int behaviour = self->getBehaviourType();
    // With a mean scale of 2, behaviour 5 fires within 200 units of its movement target, 6 and 9
    // within 2. These three skip the weapon range test of the other branch.
    if (behaviour == 5 || behaviour == 6 || behaviour == 9)
    {
        // These shoot only once they are near their movement target.
        const float radius = behaviour == 5 ? size * 100.0f : size;
        if (position.squaredDistance(self->getMovementTargetPosition()) > radius * radius)
            return false;
    }
    else
    {
        // A maximum range of 0 or less sets no limit here.
        const float range = weaponry->getMaxRange();
        if (range > 0.0f && nearest > range * range)
            return false;
    }
    // In groups that attack one at a time only the detached member shoots.
    const UnitAgent* agent = self->getAgent();
    if (agent && agent->state == 3 && self->getGroupAttackBehaviourType() == 3)
        return false;
    // A human target further than 30 units is shot at only while it faces the unit.
    if (target->asUnitHuman() && distanceSquared > nearHuman && behaviour != 6 && behaviour != 8 && behaviour != 9)
    {
        const Ogre::Vector3 facing = target->getFacingDirection();
        const float lengths = std::sqrt(facing.squaredLength() * distanceSquared);
        // The vector runs from the target to the unit, so an angle of 0 means the target looks
        // straight at it. The clamp keeps rounding from pushing the cosine outside what acos
        // accepts, and a zero length counts as facing.
        const float angle = lengths > 0.0f ? std::acos(std::clamp(facing.dotProduct(away) / lengths, -1.0f, 1.0f)) : 0.0f;
        if (angle > facingLimit)
            return false;
    }
    return true;
}

void AIModuleWeaponry::fire()
{
    // An engaged group is pressed again even when it is not ready, so a hold on it is not dropped
    // between shots.
    for (int group = 0; group < ModuleWeaponryWeapons::groupCount; ++group)
        if (isGroupReady(group) || isGroupEngaged(group))
            pressGroup(group);
}

void AIModuleWeaponry::hold()
{
    for (int group = 0; group < ModuleWeaponryWeapons::groupCount; ++group)
        if (isGroupEngaged(group))
            releaseGroup(group);
}

void AIModuleWeaponry::save(XmlElement* element) const
{
    if (element)
        element->setIntAttribute("AIModuleWeaponryType", kind);
}

float AIModuleWeaponry::getSecondsSinceStamp() const
{
    return static_cast<float>(GameClock::currentGameMs() - stamp) * 0.001f;
}

bool AIModuleWeaponry::isGroupReady(int group) const
{
    return weaponry && weaponry->isGroupReady(group);
}

bool AIModuleWeaponry::isAnyReady() const
{
    return weaponry && weaponry->isAnyReady();
}

bool AIModuleWeaponry::isGroupEngaged(int group) const
{
    return weaponry && weaponry->isGroupEngaged(group);
}

int AIModuleWeaponry::getFirstEngagedGroup() const
{
    return weaponry ? weaponry->getFirstEngagedGroup() : -1;
}

void AIModuleWeaponry::pressGroup(int group)
{
    if (weaponry)
        weaponry->pressGroup(group);
}

void AIModuleWeaponry::releaseGroup(int group)
{
    if (weaponry)
        weaponry->releaseGroup(group);
}
