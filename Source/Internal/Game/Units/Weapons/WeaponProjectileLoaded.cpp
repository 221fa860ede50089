/*
 * Drives a weapon that has to be charged before it fires. The trigger calls choose between
 * starting a load, firing and unloading, while step moves the load level along from game-clock
 * timestamps and changes state when it reaches an end. The level sets the scale and spin of the
 * projectiles waiting at the cannons, and frameStep turns them between steps. Those projectiles
 * belong to the projectile manager's pool, so both step and frameStep weed out lost pointers
 * before following them. Moving mesh parts are animated from the same load state through a blend
 * value that rests at 1.
 */
#include "Game/Units/Weapons/WeaponProjectileLoaded.h"

#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns a game-clock stamp in milliseconds into elapsed seconds: a stamp of 1000 read at 3500
// gives 2.5.
float secondsSince(uint32_t stamp)
{
    return static_cast<float>(GameClock::currentGameMs() - stamp) * 0.001f;
}

void playSound(int id, const Ogre::Vector3& position, float volume, float pitchSpread)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, position, volume, pitchSpread);
}

// A float attribute that is present and finite; anything else leaves the field as it was, so a
// "nan" in a file cannot reach the load level and the scales of the held projectiles.
void readFinite(XmlElement* data, const char* name, float& field)
{
    // Parsing goes into a copy, so the field changes only after both the query and the finite
    // check have passed.
    float value = field;
    if (data->queryFloatAttribute(name, &value) == 0 && std::isfinite(value))
        field = value;
}

// Whether the projectile manager still keeps the object, in play or waiting: only then may a
// pointer kept across steps be followed. The lists are searched by address alone (the upcast
// reads nothing of the object).
bool keptByManager(const Projectile* projectile)
{
    ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
    if (!projectiles || !projectile)
        return false;
    const ElementPool& pool = projectiles->getPool();
    const auto holds = [projectile](const std::vector<ElementPool::Entry>& list) {
        return std::any_of(list.begin(), list.end(), [projectile](const ElementPool::Entry& entry) {
            return entry.object == static_cast<const Element*>(projectile);
        });
    };
    return holds(pool.getActive()) || holds(pool.getFree());
}

// Stricter than keptByManager: a projectile waiting in the free list does not count.
bool activeInManager(const Projectile* projectile)
{
    ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
    if (!projectiles || !projectile)
        return false;
    const auto& active = projectiles->getPool().getActive();
    return std::any_of(active.begin(), active.end(), [projectile](const ElementPool::Entry& entry) {
        return entry.object == static_cast<const Element*>(projectile);
    });
}

// The orientation of the camera the player looks through; identity without a scene.
Ogre::Quaternion sceneCameraOrientation()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    const Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    const CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    const CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
    return handler ? handler->orientation : Ogre::Quaternion::IDENTITY;
}
}

WeaponProjectileLoaded::WeaponProjectileLoaded(XmlElement* element, ComponentOwner* owner)
    : WeaponProjectile(element, owner)
{
    // The data must be read before heldScale is set below, because the initial scale comes from
    // it.
    loadLoadedData(element);
    weaponType = WeaponFactory::projectileLoaded;
    heldProjectiles.assign(cannons.size(), nullptr);
    loadState = idle;
    forcedRelease = false;
    heldScale = getLoadInitialScale();
}

WeaponProjectileLoaded::~WeaponProjectileLoaded()
{
    // Held projectiles go back to their pool while it still exists.
    if (Singleton<ProjectileManager>::instance)
        for (Projectile*& projectile : heldProjectiles)
            dropProjectile(projectile);
}

// Without the data element the defaults stay: a load time of 0, which fires on the pull, and a
// maximum loaded time of -1, which sets no limit.
void WeaponProjectileLoaded::loadLoadedData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponProjectileLoadedData") : nullptr;
    if (!data)
        return;
    if (data->queryIntAttribute("ProjectileLoadedType", &projectileLoadedType) == XmlElement::queryFound)
        checkProjectileType(data, "ProjectileLoadedType", projectileLoadedType);
    readFinite(data, "ProjectileLoadTime", projectileLoadTime);
    readFinite(data, "ProjectileUnloadTime", projectileUnloadTime);
    readFinite(data, "ProjectileMaximumTimeLoaded", projectileMaximumTimeLoaded);
    readFinite(data, "MaximumRollingRadiansPerSecond", maximumRollingRadiansPerSecond);
    readVector(data, "ProjectileLoadInitialScale", projectileLoadInitialScale);
    readVector(data, "ProjectileLoadFinalScale", projectileLoadFinalScale);
}

// The attribute names must match those in loadLoadedData, or a saved value is not found on the
// next load.
void WeaponProjectileLoaded::saveLoadedData(XmlElement* element)
{
    if (!element)
        return;
    saveProjectileData(element);
    XmlElement* data = new XmlElement("WeaponProjectileLoadedData");
    data->setIntAttribute("ProjectileLoadedType", projectileLoadedType);
    data->setFloatAttribute("ProjectileLoadTime", projectileLoadTime);
    data->setFloatAttribute("ProjectileUnloadTime", projectileUnloadTime);
    data->setFloatAttribute("ProjectileMaximumTimeLoaded", projectileMaximumTimeLoaded);
    writeSpacer(data, 19);
    data->setFloatAttribute("MaximumRollingRadiansPerSecond", maximumRollingRadiansPerSecond);
    writeSpacer(data, 19);
    writeVector(data, "ProjectileLoadInitialScale", projectileLoadInitialScale);
    writeSpacer(data, 19);
    writeVector(data, "ProjectileLoadFinalScale", projectileLoadFinalScale);
    element->linkEndChild(data);
}

void WeaponProjectileLoaded::reset()
{
    WeaponCompoundObject::reset();
    // The held scale includes the world scale, so it is worked out afresh here.
    heldScale = getLoadInitialScale();
}

void WeaponProjectileLoaded::refresh()
{
    WeaponProjectile::refresh();
    resetState();
}

// Null means either an index outside the list or a cannon with nothing waiting at it.
Projectile* WeaponProjectileLoaded::getHeldProjectile(int cannon) const
{
    return cannon >= 0 && static_cast<size_t>(cannon) < heldProjectiles.size()
               ? heldProjectiles[static_cast<size_t>(cannon)]
               : nullptr;
}

Ogre::Vector3 WeaponProjectileLoaded::getLoadInitialScale() const
{
    return projectileLoadInitialScale * getWorldScale();
}

Ogre::Vector3 WeaponProjectileLoaded::getLoadFinalScale() const
{
    return projectileLoadFinalScale * getWorldScale();
}

Ogre::Vector3 WeaponProjectileLoaded::getHeldPosition(int cannon)
{
    return getMuzzlePosition(cannon);
}

Ogre::Quaternion WeaponProjectileLoaded::getHeldOrientation(int cannon)
{
    // The pose without the launch dispersion: a held projectile must not jitter.
    return getTurretMuzzleOrientation(cannon);
}

// Trigger.

void WeaponProjectileLoaded::onPull()
{
    // With a load time of 0 release fires from whatever state the weapon is in, so no load is ever
    // started on this path.
    if (projectileLoadTime == 0.0f)
        release();
    else
        continueLoading();
}

void WeaponProjectileLoaded::whilePulled()
{
    // Calling this repeatedly is harmless to a running load, since continueLoading acts only when
    // idle or unloading. It also starts the next load after a volley while the trigger stays held,
    // once startLoading's conditions allow it.
    if (projectileLoadTime == 0.0f)
        release();
    else
        continueLoading();
}

void WeaponProjectileLoaded::onRelease()
{
    // A load time of 0 has already fired on the pull, so letting go must not fire again.
    if (projectileLoadTime != 0.0f)
        release();
    // A load the maximum loaded time let go keeps the next one back until the trigger is let go.
    forcedRelease = false;
}

// Loading and unloading.

void WeaponProjectileLoaded::attachToHull(Projectile* projectile)
{
    Element* owner = getOwnerElementOf();
    if (projectile && owner)
        owner->attach(projectile, true, false, false, parentHull, nullptr);
}

void WeaponProjectileLoaded::detachFromHull(Projectile* projectile)
{
    Element* owner = getOwnerElementOf();
    if (projectile && owner)
        owner->detachChild(projectile);
}

// The projectile must not be null. It is hung on the hull again only after its pose is set, so the
// attachment starts from the new pose. A null scale leaves the size alone, as the roll in
// frameStep needs.
void WeaponProjectileLoaded::moveHeld(Projectile* projectile, const Ogre::Vector3& position,
                                      const Ogre::Quaternion& orientation, const Ogre::Vector3* scale)
{
    detachFromHull(projectile);
    projectile->setPosition(position);
    projectile->setOrientation(orientation);
    if (scale)
        projectile->setScale(*scale);
    attachToHull(projectile);
}

bool WeaponProjectileLoaded::ownsShot(const Projectile* projectile) const
{
    // The manager's active list is searched first, by address. Only when that succeeds are
    // getWeapon and isFinished called on the object, so the order of these tests must stay.
    return activeInManager(projectile) && projectile->getWeapon() == this && !projectile->isFinished();
}

void WeaponProjectileLoaded::forgetLostShots(std::vector<Projectile*>& shots)
{
    // Lost entries become null in place and are not erased, because the index in the held list is
    // also the cannon index.
    for (Projectile*& projectile : shots)
        if (projectile && !ownsShot(projectile))
            dropProjectile(projectile);
}

void WeaponProjectileLoaded::dropProjectile(Projectile*& projectile)
{
    if (!projectile)
        return;
    if (ownsShot(projectile))
    {
        // Detached before it vanishes, so the owner does not keep a child that has left play.
        detachFromHull(projectile);
        projectile->vanishNow();
    }
    else if (keptByManager(projectile))
    {
        // Taken back or handed on: it is let go of if it still hangs on the owner, and left as
        // it is otherwise.
        if (const Element* owner = getOwnerElementOf())
            for (const Element::ChildRecord& record : owner->getChildren())
                if (record.child == projectile)
                {
                    detachFromHull(projectile);
                    // The detach may change the child list being walked, so the loop must end
                    // here.
                    break;
                }
    }
    projectile = nullptr;
}

// Starts a load, or resumes one that was unloading. The current level becomes the starting point:
// pulling again at level 0.4 with a load time of 2 s fills the load after 1.2 s, not 2 s.
void WeaponProjectileLoaded::startLoading()
{
    if (!isReady() || !hasAmmo() || forcedRelease)
        return;
    const uint32_t now = GameClock::currentGameMs();
    loadStart = now;
    levelAtLoadStart = level;
    loadState = loading;
    if (mobilityType == 6)
    {
        // A blend below 1 wakes animateMobileObjects, which otherwise returns at once.
        mobilityBlend = 0.0f;
        mobilityTime = now;
        playSound(54, getWorldPosition(), 2.0f, 0.05f);
    }
    heldProjectiles.resize(cannons.size(), nullptr);
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        // Cannons outside the current firing turn get nothing, and a projectile still held from an
        // interrupted unload is kept, not doubled.
        if (!cannons[cannon].firesInTurn(firingTurn) || heldProjectiles[cannon])
            continue;
        const int index = static_cast<int>(cannon);
        Projectile* projectile = createProjectile(projectileLoadedType, getHeldPosition(index), getHeldOrientation(index));
        // A failed creation leaves this slot empty and the load carries on; later loops skip null
        // entries.
        if (!projectile)
            continue;
        // ownsShot compares this weapon pointer. Without it the next step would take the
        // projectile for a lost one and forget it.
        projectile->setWeapon(this);
        projectile->setScale(heldScale);
        attachToHull(projectile);
        heldProjectiles[cannon] = projectile;
    }
}

void WeaponProjectileLoaded::continueLoading()
{
    if (loadState == idle || loadState == unloading)
        startLoading();
}

// A full load with a projectile type fires, and so does a load time of 0 in any state. A partial
// load, or a full one without a projectile type, unloads instead. Idle and unloading weapons
// otherwise ignore the call. As step never marks an untimed load as loaded, letting go of one
// unloads it.
void WeaponProjectileLoaded::release()
{
    if ((loadState == loaded || projectileLoadTime == 0.0f) && hasProjectileType())
    {
        fire();
        // Cleared after the volley, so the level and the held projectiles are still in place while
        // fire runs.
        clearLoad();
    }
    else if (loadState == loading || (loadState == loaded && !hasProjectileType()))
        cancelLoad();
}

void WeaponProjectileLoaded::cancelLoad()
{
    if (loadState == loading || (loadState == loaded && !hasProjectileType()))
    {
        // Unloading runs down from the level reached, at a rate set by the full unload time: a
        // load cancelled at 0.5 with an unload time of 2 s is empty after 1 s.
        unloadStart = GameClock::currentGameMs();
        levelAtUnloadStart = level;
        loadState = unloading;
    }
    else
    {
        loadState = idle;
        forcedRelease = false;
    }
}

// Also serves as resetState, so refresh ends a load without firing. levelAtUnloadStart is left as
// it is, and getChargeProgress still reads it when idle.
void WeaponProjectileLoaded::clearLoad()
{
    for (Projectile*& projectile : heldProjectiles)
        dropProjectile(projectile);
    level = 0.0f;
    rollAngle = 0.0f;
    loadState = idle;
    forcedRelease = false;
}

void WeaponProjectileLoaded::updateHeldProjectiles()
{
    const float t = level;
    // Linear blend between the two scales: from 0.2 to 1.0 at level 0.5 gives 0.6, then multiplied
    // by the world scale.
    heldScale = (projectileLoadInitialScale + (projectileLoadFinalScale - projectileLoadInitialScale) * t) *
                getWorldScale();
    for (size_t cannon = 0; cannon < heldProjectiles.size(); ++cannon)
    {
        Projectile* projectile = heldProjectiles[cannon];
        // Projectiles already at the right scale are skipped, which saves detaching and attaching
        // them in each step at a constant level.
        if (!projectile || projectile->getScale() == heldScale)
            continue;
        const int index = static_cast<int>(cannon);
        // This pose carries no roll; frameStep puts the accumulated roll back on the next frame.
        moveHeld(projectile, getHeldPosition(index), getHeldOrientation(index), &heldScale);
    }
}

void WeaponProjectileLoaded::passLevel()
{
    for (Projectile* projectile : heldProjectiles)
        if (projectile)
            projectile->setLoadLevel(level);
}

void WeaponProjectileLoaded::step()
{
    WeaponProjectile::step();
    // Has to come before the switch, whose helpers call methods on the held projectiles without
    // checking ownership.
    forgetLostShots(heldProjectiles);
    switch (loadState)
    {
    case loading:
        if (!isOperational())
        {
            cancelLoad();
            break;
        }
        // The level is tested before it is advanced, so the state turns to loaded one step after
        // the level reaches 1. The untimed test keeps a negative load time from ever passing as
        // full.
        if (!isUntimedLoad() && level >= 1.0f)
            loadState = loaded;
        else
        {
            const float elapsed = secondsSince(loadStart);
            // A load time of 2 s started at level 0.25 stands at 0.75 after one second. An untimed
            // load gains 1 per second instead and then stays capped at 1.
            level = std::min(levelAtLoadStart + (isUntimedLoad() ? elapsed : elapsed / projectileLoadTime), 1.0f);
        }
        updateHeldProjectiles();
        passLevel();
        break;
    case unloading:
        // An unload time of 0 or less empties the load at once: dividing by it would put a NaN
        // scale on the held projectiles in the step of the release.
        level = projectileUnloadTime > 0.0f
                    ? std::max(levelAtUnloadStart - secondsSince(unloadStart) / projectileUnloadTime, 0.0f)
                    : 0.0f;
        updateHeldProjectiles();
        // The exact comparison works because the level is clamped to 0 above.
        if (level == 0.0f)
            clearLoad();
        else
            passLevel();
        break;
    case loaded:
        if (!isOperational())
        {
            cancelLoad();
            break;
        }
        // A negative maximum means no limit. The time counts from the start of the load, not from
        // the moment it was full: with a load time of 2 s and a maximum of 3 s the load is let go
        // after 5 s. A load resumed at a higher level is full sooner and so stays loaded longer.
        if (projectileMaximumTimeLoaded >= 0.0f &&
            secondsSince(loadStart) > projectileLoadTime + projectileMaximumTimeLoaded)
        {
            // The release clears the load and with it the flag: it is raised again after it, so
            // that a player who holds the trigger on does not start a new load at once. The
            // computer's weaponry never lets go of a weapon that is reloading: its units load
            // again once the weapon is ready.
            release();
            forcedRelease = !isOwnerAI();
        }
        break;
    default:
        break;
    }
}

void WeaponProjectileLoaded::frameStep()
{
    WeaponProjectile::frameStep();
    // Repeated here because a projectile may have been lost since the last step, and the roll
    // below follows these pointers.
    forgetLostShots(heldProjectiles);
    const GameClock* clock = Singleton<GameClock>::instance;
    if (loadState != idle && level > 0.0f)
    {
        // Spin grows with the square of the level, so half a load turns at a quarter of the
        // maximum rate.
        const float spin = spinAt(level);
        if (spin > 0.0f)
        {
            // Scaled game time, so a time scale of 0 stops the roll; without a clock the angle
            // does not advance.
            const float seconds = clock ? clock->timeScale * clock->renderStepSeconds : 0.0f;
            rollAngle += spin * seconds;
            for (size_t cannon = 0; cannon < heldProjectiles.size(); ++cannon)
            {
                Projectile* projectile = heldProjectiles[cannon];
                if (!projectile)
                    continue;
                const int index = static_cast<int>(cannon);
                // The roll is multiplied on the right, which turns the projectile about its own Z
                // axis. It is rebuilt from the cannon pose and the total angle each frame, so the
                // projectile follows the cannon and rounding errors do not pile up in its
                // orientation.
                const Ogre::Quaternion rolled =
                    getHeldOrientation(index) * Ogre::Quaternion(Ogre::Radian(rollAngle), Ogre::Vector3::UNIT_Z);
                moveHeld(projectile, getHeldPosition(index), rolled, nullptr);
            }
        }
    }
    // The draw is made once per frame and only for this mobility type. At 60 frames per second,
    // one in 201 is a blink about every 3.4 seconds on average.
    if (mobilityType == 7 && RandomGenerator::shared().advance() % blinkOdds == 0)
    {
        mobilityBlend = 0.0f;
        mobilityTime = GameClock::currentGameMs();
    }
}

void WeaponProjectileLoaded::setUpLaunched(Element* object)
{
    WeaponCompoundObject::setUpLaunched(object);
    if (!object || maximumRollingRadiansPerSecond == 0.0f)
        return;
    Ogre::Quaternion orientation;
    object->getOrientation(orientation);
    // The spin axis is the object's own Z, rotated into the world. Launched objects get the full
    // maximum rate whatever the load level; a maximum of 0 leaves the base class's angular
    // velocity untouched.
    object->setAngularVelocity(orientation * Ogre::Vector3(0.0f, 0.0f, maximumRollingRadiansPerSecond));
}

// Returns -1 when there is no charge to show and 1 while loading or loaded. Otherwise it joins
// unloading and reloading into one bar, each weighted by its length in seconds.
float WeaponProjectileLoaded::getChargeProgress(int kind)
{
    if (kind != chargeKind || projectileLoadedType != meleeLoadedType)
        return -1.0f;
    if (loadState == loading || loadState == loaded)
        return 1.0f;
    // Seconds this unload takes in all. Cancelled at level 0.5 with an unload time of 2 s, c is 1;
    // half a second later d is 0.5. With a reload time of 3 s already complete the result is (3 +
    // 0.5) / 4 = 0.875.
    const float c = levelAtUnloadStart * projectileUnloadTime;
    float d = 1.0f;
    if (loadState == unloading && c > 0.0f)
        d = std::clamp(secondsSince(unloadStart) / c, 0.0f, 1.0f);
    const float r = getReloadTime();
    // With neither part taking any time the division below would be by zero.
    if (r + c <= 0.0f)
        return 1.0f;
    return (getReloadProgress() * r + d * c) / (c + r);
}

void WeaponProjectileLoaded::animateMobileObjects()
{
    if (mobilityBlend >= 1.0f)
        return;
    // Objects without a recorded rest scale are treated as having unit scale.
    const auto restScale = [this](size_t index) {
        return index < mobileRestScales.size() ? mobileRestScales[index] : Ogre::Vector3::UNIT_SCALE;
    };
    if (mobilityType == 6)
    {
        const bool charging = loadState == loading || loadState == loaded;
        // Growth follows the level while charging, then shrinks back as the reload advances. At
        // the cap of 0.9 an object stands at 9.1 times its rest scale.
        const float d = std::min(charging ? level : 1.0f - getReloadProgress(), growthCap);
        for (size_t index = 0; index < mobileObjects.size(); ++index)
            mobileObjects[index]->setLocalScale(restScale(index) * (9.0f * d + 1.0f));
        // Back at rest after having grown: a blend of 1 stops the animation until startLoading
        // sets it to 0 again. The second test keeps the very start of a load, where both values
        // are 0, from counting as the end.
        if (d == 0.0f && mobilityBlend > 0.0f)
        {
            mobilityBlend = 1.0f;
            return;
        }
        // Happens once per growth: std::min yields exactly growthCap, and the blend then takes
        // that value, so the next call fails the second test. The charging test shuts out the
        // shrinking phase, where a reload can pass through the same value.
        if (d == growthCap && mobilityBlend < growthCap && charging)
        {
            Element* owner = getOwnerElementOf();
            AffectorManager* affectors = Singleton<AffectorManager>::instance;
            if (owner && affectors)
            {
                Ogre::Vector3 position;
                owner->getPosition(position);
                const Ogre::Quaternion orientation = sceneCameraOrientation();
                const Ogre::ColourValue colour = getOwnerColour();
                AffectorRequest request;
                request.requester = owner;
                request.exclusionMode = 0;
                request.type = 3;
                // The request stores addresses of the locals above, so they have to stay alive
                // through createAffector.
                request.position = &position;
                request.orientation = &orientation;
                request.startScale = 0.01f;
                request.power = 15.0f;
                request.colour = &colour;
                request.createWhenNoneFree = true;
                if (Affector* affector = affectors->createAffector(request))
                    affector->follow(owner, true);
            }
            playSound(63, Ogre::Vector3::ZERO, 1.0f, 0.0f);
        }
        mobilityBlend = d;
        return;
    }
    if (mobilityType == 7)
    {
        // The blink lasts 0.75 s. In its first 15 percent, about 0.11 s, the height falls from
        // full to a tenth, then climbs back: at p = 0.575 it is 0.45 + 0.1 = 0.55 of the rest
        // height. At p = 1 it is whole again, and the blend of 1 ends the animation.
        const float p = std::min(secondsSince(mobilityTime) / 0.75f, 1.0f);
        for (size_t index = 0; index < mobileObjects.size(); ++index)
        {
            Ogre::Vector3 scale = restScale(index);
            if (p <= 0.15f)
                scale.y *= 1.0f - Math::remapClamped(p, 0.0f, 0.15f, 0.0f, 0.9f);
            else
                scale.y *= Math::remapClamped(p, 0.15f, 1.0f, 0.0f, 0.9f) + 0.1f;
            mobileObjects[index]->setLocalScale(scale);
        }
        mobilityBlend = p;
    }
}
