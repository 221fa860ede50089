/*
 * Runs the volleys of weapons that launch world objects, leaving the launch itself to subclasses
 * through launchFromCannon(). fire() checks reload and ammunition, then fireTurn() goes through
 * the cannons of the current turn, takes a round for each, and passes what was launched to
 * setUpLaunched() for scale, velocity and life time. The ammunition count is shared by firing,
 * reset and the marker lights, with -1 standing for unlimited throughout. Aiming uses the same
 * initial velocity that the launched objects receive, so both follow one setting.
 */
#include "Game/Units/Weapons/WeaponCompoundObject.h"

#include "Game/Units/Core/InterceptPoint.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <cmath>
#include <limits>

WeaponCompoundObject::WeaponCompoundObject(XmlElement* element, ComponentOwner* owner)
    : WeaponWithCannons(element, owner)
{
    loadCompoundObjectData(element);
    // The qualified call makes plain that no subclass override runs, as that part of the object is
    // not built yet. It must follow the load, since it fills the ammunition from maximumAmmo.
    WeaponCompoundObject::reset();
}

WeaponCompoundObject::~WeaponCompoundObject() = default;

void WeaponCompoundObject::loadCompoundObjectData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponCompoundObjectData") : nullptr;
    if (!data)
        return;
    // -1 is unlimited; a count below it would fire nothing yet light every ammunition marker, and
    // is read as -1 with a line naming the file.
    data->queryIntAttribute("MaximumAmmo", &maximumAmmo, -1, std::numeric_limits<int>::max());
    data->queryFloatAttribute("Dispersion", &dispersion);
    data->queryFloatAttribute("ProjectileTimeToLive", &projectileTimeToLive);
    data->queryFloatAttribute("ProjectileScaleTime", &projectileScaleTime);
    data->queryVector3Attribute("ProjectileInitialScale", &projectileInitialScale);
    data->queryVector3Attribute("ProjectileFinalScale", &projectileFinalScale);
    data->queryVector3Attribute("ProjectileInitialLinearVelocity", &projectileInitialLinearVelocity);
    data->queryVector3Attribute("ProjectileInitialAngularVelocity", &projectileInitialAngularVelocity);
}

void WeaponCompoundObject::saveCompoundObjectData(XmlElement* element)
{
    if (!element)
        return;
    saveTurretData(element);
    XmlElement* data = new XmlElement("WeaponCompoundObjectData");
    data->setIntAttribute("MaximumAmmo", maximumAmmo);
    data->setFloatAttribute("Dispersion", dispersion);
    data->setFloatAttribute("ProjectileTimeToLive", projectileTimeToLive);
    writeSpacer(data, 17);
    data->setFloatAttribute("ProjectileScaleTime", projectileScaleTime);
    writeSpacer(data, 17);
    writeVector(data, "ProjectileInitialScale", projectileInitialScale);
    writeSpacer(data, 17);
    writeVector(data, "ProjectileFinalScale", projectileFinalScale);
    writeSpacer(data, 17);
    writeVector(data, "ProjectileInitialLinearVelocity", projectileInitialLinearVelocity);
    writeSpacer(data, 17);
    writeVector(data, "ProjectileInitialAngularVelocity", projectileInitialAngularVelocity);
    element->linkEndChild(data);
}

void WeaponCompoundObject::reset()
{
    WeaponWithCannons::reset();
    resetState();
    ammunition = maximumAmmo;
    showAmmoMarkers();
}

void WeaponCompoundObject::refresh()
{
    WeaponWithCannons::refresh();
    resetState();
}

void WeaponCompoundObject::fire()
{
    if (isReady() && hasAmmo())
    {
        // The shot is stamped and the turn advanced once per volley, however many cannons fire in
        // it.
        Weapon::fire();
        stampFire();
        if (hasLock() && isOwnerHuman())
            assignLockTargets();
        fireTurn();
        advanceFiringTurn();
    }
    // Runs even when nothing was fired, so the lights also follow a count changed through
    // setAmmunition().
    showAmmoMarkers();
}

void WeaponCompoundObject::fireTurn()
{
    prepareVolley();
    bool first = true;
    for (int cannon = 0; cannon < cannonCount(); ++cannon)
    {
        // Ammunition is asked for again at each cannon, since a volley can run out midway: with 2
        // rounds and 3 cannons in the turn, the third stays silent.
        if (!cannons[static_cast<size_t>(cannon)].firesInTurn(firingTurn) || !hasAmmo())
            continue;
        // The round is spent before the launch, so a cannon that launches nothing still costs one.
        consumeAmmo();
        Element* object = launchFromCannon(cannon);
        // A cannon that launched nothing gets no set-up and makes no sound.
        if (!object)
            continue;
        setUpLaunched(object);
        playLaunchSound(getMuzzlePosition(cannon));
        if (first)
        {
            playVolleySound(getWorldPosition());
            first = false;
        }
    }
}

void WeaponCompoundObject::consumeAmmo()
{
    // The test leaves both 0 and the unlimited -1 as they are; a plain decrement would turn an
    // empty weapon into an unlimited one.
    if (ammunition > 0)
        --ammunition;
}

Ogre::Vector3 WeaponCompoundObject::getInitialScale() const
{
    return projectileInitialScale * getWorldScale();
}

Ogre::Vector3 WeaponCompoundObject::getFinalScale() const
{
    return projectileFinalScale * getWorldScale();
}

void WeaponCompoundObject::setUpLaunched(Element* object)
{
    if (!object)
        return;
    const float scale = getMaxScale();
    // Growth takes longer on a larger weapon: 0.5 s at a scale of 2 becomes 1 s.
    object->scaleFromTo(getInitialScale(), getFinalScale(), projectileScaleTime * scale);
    Ogre::Quaternion orientation;
    object->getOrientation(orientation);
    // The velocity is given in the object's own frame and added to the owner's. With a zero
    // setting the object's velocity is left alone, so it does not get the owner's velocity here
    // either.
    if (projectileInitialLinearVelocity != Ogre::Vector3::ZERO)
    {
        const Element* owner = getOwnerElementOf();
        const Ogre::Vector3 ownerVelocity = owner ? owner->getLinearVelocity() : Ogre::Vector3::ZERO;
        object->setLinearVelocity(ownerVelocity + orientation * projectileInitialLinearVelocity);
    }
    if (projectileInitialAngularVelocity != Ogre::Vector3::ZERO)
        object->setAngularVelocity(orientation * projectileInitialAngularVelocity);
    // A life time of 0 or less sets no expiry.
    if (projectileTimeToLive > 0.0f)
        object->setExpiry(projectileTimeToLive);
}

Ogre::Quaternion WeaponCompoundObject::disperse(const Ogre::Quaternion& orientation) const
{
    if (dispersion == 0.0f)
        return orientation;
    RandomGenerator& random = RandomGenerator::shared();
    Ogre::Vector3 axis;
    axis.x = random.uniform(-1.0f, 1.0f);
    axis.y = random.uniform(-1.0f, 1.0f);
    axis.z = random.uniform(-1.0f, 1.0f);
    const float length = axis.length();
    // Guards the division in case all three draws are zero. The axis is drawn from a cube and then
    // normalised, so directions towards its corners come up somewhat more often.
    if (length > 0.0f)
        axis /= length;
    // A quaternion takes half the angle: a dispersion of 0.1 turns by 18 degrees, so half is 9
    // degrees. The forward direction moves by at most the full angle, and less when the random
    // axis lies near it.
    const float half = dispersion * 3.1415927f * 0.5f;
    const float s = std::sin(half);
    return Ogre::Quaternion(std::cos(half), axis.x * s, axis.y * s, axis.z * s) * orientation;
}

Ogre::Quaternion WeaponCompoundObject::getMuzzleOrientation(int cannon)
{
    // Each call draws a new dispersion, so code that needs one direction for a whole launch must
    // keep the result instead of asking twice.
    return disperse(getTurretMuzzleOrientation(cannon));
}

Ogre::Vector3 WeaponCompoundObject::getAimPoint(Component* target)
{
    const PhysicalObject* root = rootBody();
    const Ogre::Vector3 shooterVelocity = root ? root->getLinearVelocity() : Ogre::Vector3::ZERO;
    // The first cannon stands for the whole weapon, whichever cannon fires next; without cannons
    // the weapon's own position is used.
    const Ogre::Vector3 launchPoint = cannons.empty() ? getWorldPosition() : getMuzzlePosition(0);
    const float distance = target ? launchPoint.distance(target->getWorldPosition()) : 0.0f;
    Ogre::Vector3 result;
    return predictInterceptPoint(result, target, launchPoint, shooterVelocity, distance,
                                 projectileInitialLinearVelocity.length(), 0.0f);
}

void WeaponCompoundObject::showAmmoMarkers()
{
    for (MarkerProgram* program : getMarkers())
    {
        if (!program)
            continue;
        if (ammunition == 0)
        {
            program->reset();
            program->setAllMarkers(MarkerProgram::stateOff);
        }
        else if (ammunition == 1)
        {
            // Started just once for the last round: showAmmoMarkers() runs at every fire() call,
            // and starting anew each time would keep setting the program back.
            if (program->getKind() != 2)
            {
                program->start(0.4f, 2, -1, 1);
                if (program->getKind() == 2)
                    program->setAllMarkers(MarkerProgram::stateOff);
            }
        }
        else
        {
            // Leaves the last-round program when ammunition is back, but keeps a program whose
            // kind is the forced one.
            if (program->getKind() != 0 && program->getKind() != program->getForcedKind())
                program->reset();
            const size_t count = program->getMarkers().size();
            // The cast turns the unlimited -1 into the largest unsigned value, so all markers
            // light. With 3 rounds and 5 markers, markers 0 to 2 are on and 3 and 4 off.
            for (size_t j = 0; j < count; ++j)
                program->setMarker(j, j < static_cast<uint32_t>(ammunition) ? MarkerProgram::stateOn
                                                                             : MarkerProgram::stateOff);
        }
    }
}
