/*
 * Launches projectiles of a type and power read from the weapon's data. launchFromCannon takes the
 * muzzle's pose, has launchProjectile and createProjectile make the projectile, then gives it the
 * lock target and this weapon. A successful launch also restarts a clock, mobilityTime and
 * mobilityBlend, from which animateMobileObjects works out the pose of the weapon's moving parts;
 * one mobility type follows a human owner's target lock instead. For the soul projectile type,
 * ammunition is the goal manager's soul counter rather than the base class's store.
 */
#include "Game/Units/Weapons/WeaponProjectile.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>
#include <cmath>

// Shared by all weapons of the class, so a type that launches nothing is logged once for the whole
// program, against the first weapon that tried it.
std::set<int32_t> WeaponProjectile::reportedTypes;

namespace
{
constexpr float pi = 3.1415927f;

void playSound(int id, const Ogre::Vector3& position, float volume, float pitchSpread)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, position, volume, pitchSpread);
}

int soulCount()
{
    // Without a goal manager the count is 0.
    const GoalManager* goals = Singleton<GoalManager>::instance;
    return goals ? goals->CurrentSoulsCounter : 0;
}

// Rises from 0 to 1 over [0, peak], falls back to 0 over [peak, 1].
float riseAndFall(float t, float peak)
{
    // With peak 0.1, t = 0.05 gives 0.5 on the way up and t = 0.55 gives 0.5 on the way down.
    return t <= peak ? Math::remapClamped(t, 0.0f, peak, 0.0f, 1.0f) : Math::remapClamped(t, peak, 1.0f, 1.0f, 0.0f);
}

// The side object's pose of the lock-driven launcher at progress p.
void poseSide(ModelObject* object, const Ogre::Vector3& rest, const Ogre::Vector3& restScale, float side, float p)
{
    // The part slides from its rest position out to twice that distance while it grows: at p =
    // 0.15 it stands at 1.5 times rest with 0.35 of its scale. The floor of smallestScale keeps
    // the scale from reaching zero at p = 0.
    if (p <= 0.3f)
    {
        object->setNodeOrientation(Ogre::Quaternion::IDENTITY);
        object->setNodePosition(rest * (1.0f + p / 0.3f));
        object->setLocalScale(restScale * std::max(0.7f * p / 0.3f, ModelObject::smallestScale));
        return;
    }
    // Position and scale are constant from here on, but are set on each call so that a jump in p
    // past 0.3 still lands in the right pose.
    object->setNodePosition(rest * 2.0f);
    object->setLocalScale(restScale * 1.4f);
    if (p <= 0.6f)
    {
        // A half turn spread over p from 0.3 to 0.6, a quarter turn at 0.45. Multiplying the axis
        // by side mirrors the turn between the parts left and right of the centre.
        object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-pi * (p - 0.3f) / 0.3f), Ogre::Vector3::UNIT_Z * side));
        return;
    }
    // Keeps the finished half turn and adds up to a quarter turn about the part's own Y axis: 45
    // degrees at p = 0.8. The product applies its right-hand factor first, so the order matters.
    object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-pi), Ogre::Vector3::UNIT_Z * side) *
                               Ogre::Quaternion(Ogre::Radian((p - 0.6f) / 0.4f * pi * 0.5f), Ogre::Vector3::UNIT_Y * side));
}
}

WeaponProjectile::WeaponProjectile(XmlElement* element, ComponentOwner* owner) : WeaponCompoundObject(element, owner)
{
    loadProjectileData(element);
    weaponType = 0;
    // Named with its class because a virtual call in a constructor would not reach a subclass's
    // override in any case.
    WeaponProjectile::reset();
}

WeaponProjectile::~WeaponProjectile() = default;

// A missing node or attribute leaves the fields as they were. The type is checked only when it was
// read from the data.
void WeaponProjectile::loadProjectileData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponProjectileData") : nullptr;
    if (!data)
        return;
    data->queryFloatAttribute("ProjectilePower", &projectilePower);
    if (data->queryIntAttribute("ProjectileType", &projectileType) == XmlElement::queryFound)
        checkProjectileType(data, "ProjectileType", projectileType);
}

void WeaponProjectile::checkProjectileType(const XmlElement* data, const char* attribute, int32_t type)
{
    // Only reports: projectileType keeps the unknown value, and launchFromCannon copes with the
    // null projectile later.
    if (ProjectileManager::typeName(type).empty())
        logFileLine(data, std::string("\"") + attribute + "\" " + std::to_string(type) +
                              " names no projectile type; the weapon launches nothing of it");
}

void WeaponProjectile::saveProjectileData(XmlElement* element)
{
    if (!element)
        return;
    saveCompoundObjectData(element);
    XmlElement* data = new XmlElement("WeaponProjectileData");
    // The names must match those loadProjectileData reads, or a saved weapon would load with its
    // defaults.
    data->setFloatAttribute("ProjectilePower", projectilePower);
    data->setIntAttribute("ProjectileType", projectileType);
    element->linkEndChild(data);
}

void WeaponProjectile::reset()
{
    WeaponCompoundObject::reset();
    resetState();
}

void WeaponProjectile::refresh()
{
    WeaponCompoundObject::refresh();
    resetState();
}

bool WeaponProjectile::isMissileType(int32_t type)
{
    return type == 6 || type == 14 || type == 102;
}

bool WeaponProjectile::launchesMissiles() const
{
    return isMissileType(projectileType);
}

float WeaponProjectile::getChargeProgress(int kind)
{
    // Each gauge kind is tied to one projectile type: 0 to 14, 2 to 15, 5 to 27. Other pairs, and
    // reload times of 0.5 s or less, answer -1 instead of a progress.
    if (getReloadTime() > 0.5f &&
        ((kind == 0 && projectileType == 14) || (kind == 2 && projectileType == 15) ||
         (kind == 5 && projectileType == 27)))
        return getReloadProgress();
    return -1.0f;
}

bool WeaponProjectile::hasAmmo()
{
    // The same as a count of at least soulsPerShot: if a shot cost 3 souls, 3 would pass and 2
    // would not.
    if (projectileType == soulProjectileType)
        return soulCount() > soulsPerShot - 1;
    return WeaponCompoundObject::hasAmmo();
}

void WeaponProjectile::consumeAmmo()
{
    if (projectileType != soulProjectileType)
    {
        WeaponCompoundObject::consumeAmmo();
        return;
    }
    // Souls are spent by raising one event per soul; the counter is not changed here.
    if (GoalManager* goals = Singleton<GoalManager>::instance)
        for (int soul = 0; soul < soulsPerShot; ++soul)
            goals->onEvent(soulSpentEvent);
}

void WeaponProjectile::fire()
{
    Element* owner = getOwnerElementOf();
    // Tells an owner with a prompter that the souls don't suffice, by a sound and the present
    // count. canRepeatCue and stampCue keep a held trigger from repeating this on each call. The
    // base fire still runs afterwards.
    if (projectileType == soulProjectileType && owner && owner->getPrompter() && !hasAmmo() && canRepeatCue())
    {
        stampCue();
        playSound(75, Ogre::Vector3::ZERO, 1.0f, 0.0f);
        owner->getPrompter()->setText(0.0f, 1.0f, toGlyphNumeral(soulCount()), true, 0.0f);
    }
    WeaponCompoundObject::fire();
}

Element* WeaponProjectile::launchFromCannon(int cannon)
{
    const Ogre::Quaternion orientation = getMuzzleOrientation(cannon);
    const Ogre::Vector3 position = getMuzzlePosition(cannon);
    Projectile* projectile = launchProjectile(position, orientation);
    if (!projectile)
    {
        // The projectile manager has no class for the type: nothing flies, nothing to set up.
        // Said once per type, against the unit file whose weapon names it.
        if (reportedTypes.insert(projectileType).second)
            logSourceLine(sourcePath,
                          "Weapon: \"ProjectileType\" " + std::to_string(projectileType) +
                              " launches nothing (no projectile of that type); its volleys stay silent",
                          2);
        // Leaving here keeps the animation clock untouched, so a failed launch moves no parts.
        return nullptr;
    }
    if (hasLock())
        projectile->setTarget(getLockTarget(cannon));
    if (projectileType == soulProjectileType)
        if (HudManager* hud = Singleton<HudManager>::instance)
            hud->setPrompterText(HudManager::secondPrompter, toGlyphNumeral(soulCount()), 0.0f, 3.0f, true, 0.0f);
    if (mobilityType != -1)
    {
        const uint32_t now = GameClock::currentGameMs();
        // Must read mobilityTime before it is stamped below. Several cannons launching in the same
        // millisecond give the sound once, since the second finds 0 s elapsed, and launches less
        // than 0.2 s apart stay silent after the first.
        if (projectileType == 8 && static_cast<float>(now - mobilityTime) * 0.001f >= 0.2f)
            playSound(58, position, 1.5f, 0.05f);
        // A blend below 1 is what lets animateMobileObjects run again.
        mobilityBlend = 0.0f;
        mobilityTime = now;
    }
    projectile->setWeapon(this);
    return projectile;
}

Projectile* WeaponProjectile::launchProjectile(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    return createProjectile(projectileType, position, orientation);
}

Projectile* WeaponProjectile::createProjectile(int32_t type, const Ogre::Vector3& position,
                                               const Ogre::Quaternion& orientation)
{
    Element* owner = getOwnerElementOf();
    const Ogre::ColourValue colour = getOwnerColour();
    if (type == 1 && owner)
        if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
        {
            // The flash is sized by the owner's bounding radius, as the turret's reach is.
            const float radius = boundingRadius(owner->getMainHull());
            AffectorRequest request;
            request.requester = owner;
            // The flash grows around the muzzle, where the bolt comes into being: pushing the
            // light bolt flung it away at thousands of units per second (sideways past what it
            // aimed at, or back into the ship). It pushes nothing of its own player's.
            request.exclusionMode = ownPlayerExclusion;
            request.type = 6;
            // The request holds addresses, and colour is a local, so these pointers are good only
            // during this call.
            request.position = &position;
            request.orientation = &orientation;
            request.startScale = radius * 1.4f;
            request.power = 1.0f;
            request.colour = &colour;
            if (Affector* affector = affectors->createAffector(request))
                affector->follow(owner, true);
        }
    ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
    // Gives null when there is no owner or it is not a Compound; the projectile is requested all
    // the same.
    Compound* launcher = dynamic_cast<Compound*>(owner);
    if (!projectiles)
        return nullptr;
    return projectiles->createProjectile(launcher, type, position, orientation, projectilePower, colour);
}

// False means the type has no launch sound, and sound is left as it was. Types not listed fall to
// the default sound 53, so a new silent type has to join 14, 15 and 27.
bool WeaponProjectile::launchSoundOf(int32_t type, LaunchSound& sound)
{
    switch (type)
    {
    case 1: sound = {45, 1.0f, 0.05f}; return true;
    case 2:
    case 5: sound = {44, 0.7f, 0.0f}; return true;
    case 6: sound = {43, 1.0f, 0.05f}; return true;
    case 8: sound = {59, 1.0f, 0.05f}; return true;
    case 9: sound = {46, 1.0f, 0.05f}; return true;
    case 10:
    case 12: sound = {42, 1.0f, 0.05f}; return true;
    case 11: sound = {49, 1.0f, 0.05f}; return true;
    case 13: sound = {48, 1.0f, 0.03f}; return true;
    case 14:
    case 15:
    case 27: return false;
    case 23: sound = {42, 1.0f, 0.075f}; return true;
    default: sound = {53, 1.0f, 0.05f}; return true;
    }
}

void WeaponProjectile::playLaunchSound(const Ogre::Vector3& position)
{
    const Element* owner = getOwnerElementOf();
    // Launch sounds are played only for a weapon owned by a human unit.
    if (!owner || !const_cast<Element*>(owner)->asUnitHuman())
        return;
    LaunchSound sound{};
    if (launchSoundOf(projectileType, sound))
        playSound(sound.soundId, position, sound.volume, sound.pitchSpread);
}

void WeaponProjectile::playVolleySound(const Ogre::Vector3& position)
{
    // Only mobility types 0 and 4 have a volley sound.
    if (mobilityType == 0)
        playSound(projectileType == 27 ? 62 : 51, position, 1.5f, 0.05f);
    else if (mobilityType == 4)
        playSound(52, position, 1.0f, 0.09f);
}

void WeaponProjectile::syncVisuals()
{
    Component::syncVisuals();
    // Puts the parts of these two types in their resting pose. Parts with x exactly 0 count as
    // central and are turned; the others are side parts and are shrunk.
    if (mobilityType != 4 && mobilityType != 10)
        return;
    for (size_t index = 0; index < mobileObjects.size(); ++index)
    {
        ModelObject* object = mobileObjects[index];
        const Ogre::Vector3 restScale =
            index < mobileRestScales.size() ? mobileRestScales[index] : object->getLocalScale();
        // Scaling from the saved rest scale keeps repeated calls from compounding: 0.7 stays 0.7
        // instead of becoming 0.49.
        if (object->getInitialPosition().x != 0.0f)
            object->setLocalScale(restScale * 0.7f);
        else
            object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-pi * 0.5f), Ogre::Vector3::UNIT_X) *
                                       object->getInitialOrientation());
    }
}

void WeaponProjectile::animateMobileObjects()
{
    Element* owner = getOwnerElementOf();
    UnitHuman* human = owner ? owner->asUnitHuman() : nullptr;
    const auto restScale = [this](size_t index) {
        return index < mobileRestScales.size() ? mobileRestScales[index] : Ogre::Vector3::UNIT_SCALE;
    };
    const TargetLock* lock = human ? human->getTargetLock() : nullptr;
    // Here the pose follows the lock's charge and can run backwards with it. Without a lock, type
    // 4 falls through to the timed part, where no case poses it.
    if (mobilityType == 4 && lock)
    {
        float p = lock->charge;
        // Cubing holds the movement back until late in the charge: 0.5 becomes 0.125.
        if (!lock->singleTarget)
            p = p * p * p;
        p = std::min(p, 1.0f);
        for (size_t index = 0; index < mobileObjects.size(); ++index)
        {
            ModelObject* object = mobileObjects[index];
            const Ogre::Vector3 rest = object->getInitialPosition();
            if (rest.x == 0.0f)
            {
                // Stays at 270 degrees up to p = 0.5, the same pose syncVisuals sets as -90, then
                // turns to 360; p = 0.75 gives 315.
                const float angle = Math::remapClamped(p, 0.5f, 1.0f, 1.5f * pi, 2.0f * pi);
                object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(angle), Ogre::Vector3::UNIT_X));
            }
            else
                poseSide(object, rest, restScale(index), rest.x > 0.0f ? 1.0f : -1.0f, p);
        }
        // lockProgress still holds the previous call's value, so the sound plays only on the call
        // that crosses 0.5 upwards. Updating it earlier would silence the sound.
        if (lockProgress < 0.5f && p >= 0.5f && mobileObjects.size() >= 2)
        {
            Ogre::Vector3 position;
            owner->getPosition(position);
            playSound(60, position, 2.0f, 0.0f);
        }
        lockProgress = p;
        return;
    }
    if (mobilityBlend >= 1.0f)
        return;
    const float seconds = static_cast<float>(GameClock::currentGameMs() - mobilityTime) * 0.001f;
    // The run lasts 1.5 s for type 10 and 0.75 s for the others: 0.375 s after a launch, t is 0.25
    // or 0.5.
    const float t = std::min(seconds / (mobilityType == 10 ? 1.5f : 0.75f), 1.0f);
    for (size_t index = 0; index < mobileObjects.size(); ++index)
    {
        ModelObject* object = mobileObjects[index];
        const Ogre::Vector3 rest = object->getInitialPosition();
        switch (mobilityType)
        {
        case 0:
        {
            // A fast recoil to -2.5 within 0.075 s, then a slow return over the rest of the run.
            const float z = t <= 0.1f ? Math::remapClamped(t, 0.0f, 0.1f, 0.0f, -2.5f)
                                      : Math::remapClamped(t, 0.1f, 1.0f, -2.5f, 0.0f);
            object->setNodePosition(Ogre::Vector3(0.0f, 0.0f, z));
            break;
        }
        case 1:
            // Out to twice the rest position at t = 0.1, then back.
            object->setNodePosition(rest * (1.0f + riseAndFall(t, 0.1f)));
            break;
        case 3:
            // One full turn that starts fast and eases out: at t = 0.5 it has done 1 - 0.0625 =
            // 0.9375 of it. The end is set to exactly 0, the same orientation without rounding
            // left over.
            object->setNodeOrientation(Ogre::Quaternion(
                Ogre::Radian(t >= 1.0f ? 0.0f : (1.0f - std::pow(1.0f - t, 4.0f)) * 2.0f * pi), Ogre::Vector3::UNIT_Z));
            break;
        case 5:
        case 12:
        {
            const float angle = riseAndFall(t, 0.3f) * pi * 0.5f;
            // Parts swing open by up to a quarter turn at t = 0.3 and close again, mirrored by the
            // sign of their offset. A sideways offset takes precedence over a vertical one, and a
            // part with neither does not turn.
            if (rest.x != 0.0f)
                object->setNodeOrientation(
                    Ogre::Quaternion(Ogre::Radian(rest.x > 0.0f ? angle : -angle), Ogre::Vector3::UNIT_Y));
            else if (rest.y != 0.0f)
                object->setNodeOrientation(
                    Ogre::Quaternion(Ogre::Radian(rest.y > 0.0f ? angle : -angle), Ogre::Vector3::UNIT_X));
            // Visible only during the swing: the alpha is back at 0 when the run ends.
            if (mobilityType == 12)
                object->setAlpha(riseAndFall(t, 0.3f));
            break;
        }
        case 10:
            // The poses of the lock-driven type, driven by time: side parts reach full progress at
            // t = 0.2, 0.3 s after the launch, and go back through the same poses.
            if (rest.x == 0.0f)
            {
                const float angle = t <= 0.15f ? Math::remapClamped(t, 0.0f, 0.15f, 1.5f * pi, 2.0f * pi)
                                               : Math::remapClamped(t, 0.15f, 1.0f, 2.0f * pi, 1.5f * pi);
                object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(angle), Ogre::Vector3::UNIT_X));
            }
            else
                poseSide(object, rest, restScale(index), rest.x > 0.0f ? 1.0f : -1.0f, riseAndFall(t, 0.2f));
            break;
        case 11:
            // The reverse of type 1: the parts are drawn in to the origin at t = 0.1 and return to
            // rest.
            object->setNodePosition(rest * (1.0f - riseAndFall(t, 0.1f)));
            break;
        default:
            break;
        }
    }
    // Stored after the loop, so the call in which t reaches 1 still sets the final pose before
    // later calls leave early.
    mobilityBlend = t;
}
