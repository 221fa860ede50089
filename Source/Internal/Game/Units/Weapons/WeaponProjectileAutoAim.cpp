/*
 * Aims the gun without a turret: each step looks for a target afresh, turns the owner's facing
 * towards the predicted aim point in world space, and writes the result as an orientation relative
 * to the parent hull. The target pointer is borrowed and lives from one step to the next, so reset
 * and refresh both drop it.
 */
#include "Game/Units/Weapons/WeaponProjectileAutoAim.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <algorithm>

WeaponProjectileAutoAim::WeaponProjectileAutoAim(XmlElement* element, ComponentOwner* owner)
    : WeaponProjectile(element, owner)
{
    currentTarget = nullptr;
    weaponType = 1;
    WeaponProjectileAutoAim::reset();
}

WeaponProjectileAutoAim::~WeaponProjectileAutoAim() = default;

void WeaponProjectileAutoAim::reset()
{
    WeaponProjectile::reset();
    resetState();
}

void WeaponProjectileAutoAim::refresh()
{
    WeaponProjectile::refresh();
    resetState();
}

void WeaponProjectileAutoAim::saveAutoAimData(XmlElement* element)
{
    if (!element)
        return;
    saveProjectileData(element);
    element->linkEndChild(new XmlElement("WeaponProjectileAutoAimData"));
}

void WeaponProjectileAutoAim::step()
{
    const UnitManager* units = Singleton<UnitManager>::instance;
    Element* owner = getOwnerElementOf();
    if (!units || !owner)
        return;
    Ogre::Vector3 ownerPosition;
    owner->getPosition(ownerPosition);
    // The search starts at the owner's position, not the gun's. With nothing found the gun keeps
    // its last orientation and aimPoint its last value.
    currentTarget = units->findNearestUnit(getOwnerTeam(), ownerPosition, false);
    if (!currentTarget)
        return;
    aimPoint = getAimPoint(currentTarget->getMainHull());
    const Ogre::Vector3 toAim = aimPoint - ownerPosition;
    const Ogre::Vector3 facing = owner->getFacingDirection();
    Ogre::Radian angle;
    Ogre::Vector3 axis;
    facing.getRotationTo(toAim, Ogre::Vector3::UNIT_Y).ToAngleAxis(angle, axis);
    float turn = angle.valueRadians();
    wrapAngle(turn);
    // The turn stops at a quarter circle about the same axis: an aim point 2.09 radians (120
    // degrees) off the facing gives a turn of 1.57.
    turn = std::clamp(turn, -1.5707964f, 1.5707964f);
    const Ogre::Vector3 direction = Ogre::Quaternion(Ogre::Radian(turn), axis) * facing;
    const Ogre::Quaternion parentOrientation =
        parentHull ? parentHull->getWorldOrientation() : Ogre::Quaternion::IDENTITY;
    // The orientation is set relative to the parent hull, so the hull's own rotation is taken out
    // first.
    const Ogre::Vector3 local = parentOrientation.Inverse() * direction;
    const Ogre::Quaternion orientation = Ogre::Vector3::UNIT_Z.getRotationTo(local, Ogre::Vector3::UNIT_Y);
    if (parentHull && parent)
    {
        detachFromParentHull();
        setInitialOrientation(orientation);
        attachToParentHull();
    }
    else
        setNodeOrientation(orientation);
}
