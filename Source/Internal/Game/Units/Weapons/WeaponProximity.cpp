/*
 * Locks the cannons onto near targets and then drains, slows or strikes them, depending on
 * damageType. While the weapon is pulled, step finds, checks and drops the targets and applies the
 * lasting effects; single hits are left to fire, which waits until a lock is old enough. A new
 * lock calls startBeams for chains and sound, frameStep draws from the locks that step holds, and
 * releaseBeams gives chains and sound back and clears the locks. The lists of targets, lock
 * stamps, chains and points share the cannon's index, so they must be sized together.
 */
#include "Game/Units/Weapons/WeaponProximity.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace
{
const GameClock* gameClock()
{
    return Singleton<GameClock>::instance;
}

uint32_t now()
{
    return GameClock::currentGameMs();
}

float secondsSince(uint32_t stamp)
{
    // The unsigned difference stays right when the millisecond counter wraps: a stamp of
    // 4294967290 and a present time of 4 give 10 ms.
    return static_cast<float>(now() - stamp) * 0.001f;
}

float logicStepSeconds()
{
    return gameClock() ? gameClock()->logicStepSeconds : 0.01f;
}

float timeScale()
{
    return gameClock() ? gameClock()->timeScale : 1.0f;
}

// Null when there is no hull or when its owner is not an Element, so callers check the result
// before using it.
Element* elementOf(Component* hull)
{
    return hull ? dynamic_cast<Element*>(hull->getOwner()) : nullptr;
}

// Any missing link on the way to the camera gives the identity, so a marker is still drawn, only
// not turned to the view.
Ogre::Quaternion cameraOrientation()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    CameraHandler* handler = rig ? rig->getCurrentHandler() : nullptr;
    return handler ? handler->orientation : Ogre::Quaternion::IDENTITY;
}

// The colour brought to a steady brightness whatever its hue, alpha 0.5.
Ogre::ColourValue markerColour(const Ogre::ColourValue& colour)
{
    const float g = 1.15f * colour.g;
    const float b = 0.95f * colour.b;
    const float length = std::sqrt(colour.r * colour.r + g * g + b * b);
    // Black would divide by 0 and gets the factor 0 instead. Pure red comes out as 0.8 red, and
    // white as a grey of about 0.45.
    const float factor = length < 0.000001f ? 0.0f : 0.8f / length;
    return Ogre::ColourValue(colour.r * factor, colour.g * factor, colour.b * factor, 0.5f);
}
}

WeaponProximity::WeaponProximity(XmlElement* element, ComponentOwner* owner)
    : WeaponWithCannons(element, owner), colour(getOwnerColour())
{
    loadProximityData(element);
    weaponType = WeaponFactory::proximity;
    sizeLists();
    // Markers are for a player who is not an AI, and only for the stun type. Elsewhere both lists
    // stay empty, which is how frameStep knows to skip them.
    if (getOwnerPlayer() && !isOwnerAI() && damageType == stun)
        buildMarkers();
    WeaponProximity::reset();
}

// The focus markers were given this weapon, so they go while it is still whole; releaseBeams then
// returns the borrowed chains and stops the tracked sound.
WeaponProximity::~WeaponProximity()
{
    focusMarkers.clear();
    stunMarkers.clear();
    releaseBeams();
}

// Without the block the fields keep the values they already have.
void WeaponProximity::loadProximityData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponProximityData") : nullptr;
    if (!data)
        return;
    data->queryFloatAttribute("FireDistance", &fireDistance);
    data->queryFloatAttribute("FireAngle", &fireAngle);
    data->queryFloatAttribute("FireDamage", &fireDamage);
    data->queryFloatAttribute("LockTime", &lockTime);
    data->queryFloatAttribute("Width", &width);
    data->queryIntAttribute("WeaponDamageType", &damageType);
}

void WeaponProximity::saveProximityData(XmlElement* element)
{
    if (!element)
        return;
    saveTurretData(element);
    XmlElement* data = new XmlElement("WeaponProximityData");
    data->setFloatAttribute("FireDistance", fireDistance);
    data->setFloatAttribute("FireAngle", fireAngle);
    data->setFloatAttribute("FireDamage", fireDamage);
    data->setFloatAttribute("LockTime", lockTime);
    data->setFloatAttribute("Width", width);
    // The type is stored as its number, so renumbering the damage types would change the meaning
    // of data already saved.
    data->setIntAttribute("WeaponDamageType", damageType);
    element->linkEndChild(data);
}

// Locks and stamps are wiped, while chains keeps the numbers it has and only fills new places with
// -1, meaning no chain.
void WeaponProximity::sizeLists()
{
    const size_t count = cannons.size();
    targets.assign(count, nullptr);
    lockStarts.assign(count, 0);
    beamStamps.assign(count, 0);
    // Chains still held are given back by the reset hook before the lists are sized again.
    chains.resize(count, -1);
    points.resize(count);
}

void WeaponProximity::buildMarkers()
{
    // Static because the markers are handed its address; this way it outlives them whatever they
    // do with the pointer.
    static const std::vector<std::string> tinted{"AltarLight"};
    const Ogre::ColourValue tint = markerColour(colour);
    const Ogre::ColourValue constant(0.0f, 0.0f, 0.0f, 1.0f);
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        // Built without a parent, since updateMarkers puts it at the target's world position; the
        // focus marker below hangs on the weapon.
        auto marker = std::make_unique<ModelObject>("hudstun.mesh", Ogre::Vector3(0.5f, 0.5f, 0.5f), nullptr,
                                                    Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        marker->setRenderLayer(4, false);
        marker->setPassColours(tint, tint, constant, &tinted, false);
        stunMarkers.push_back(std::move(marker));
    }
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        auto marker = std::make_unique<ModelObject>("hudfocus.mesh", Ogre::Vector3::UNIT_SCALE, this,
                                                    Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        marker->setRenderLayer(3, false);
        marker->setPassColours(tint, tint, constant, &tinted, false);
        focusMarkers.push_back(std::move(marker));
    }
}

// Life cycle.

void WeaponProximity::reset()
{
    WeaponWithCannons::reset();
    // Has to come before sizeLists: with fewer cannons than before, the resizing would cut off
    // chain numbers that were never given back.
    releaseBeams();
    sizeLists();
    for (auto& marker : stunMarkers)
        marker->setAlpha(0.0f);
    for (auto& marker : focusMarkers)
        marker->setAlpha(0.0f);
}

// Locks from before are let go and the pull is cleared, so the weapon comes up idle until it is
// pulled anew.
void WeaponProximity::setActive(bool withEffects)
{
    releaseBeams();
    pulled = false;
    WeaponWithCannons::setActive(withEffects);
}

void WeaponProximity::refresh()
{
    WeaponWithCannons::refresh();
    releaseBeams();
}

void WeaponProximity::setAlpha(float a)
{
    WeaponWithCannons::setAlpha(a);
    // Multiplies the alpha a marker has at the moment; the pulse in updateMarkers carries on from
    // the dimmed value.
    for (auto& marker : stunMarkers)
        marker->setAlpha(marker->getAlpha() * a);
    for (auto& marker : focusMarkers)
        marker->setAlpha(marker->getAlpha() * a);
}

Component* WeaponProximity::getTarget(int cannon) const
{
    return cannon >= 0 && static_cast<size_t>(cannon) < targets.size() ? targets[static_cast<size_t>(cannon)]
                                                                        : nullptr;
}

// One locked cannon is enough for the weapon to count as engaged.
bool WeaponProximity::isEngaged()
{
    return std::any_of(targets.begin(), targets.end(), [](const Component* target) { return target != nullptr; });
}

// Targets.

Component* WeaponProximity::findTarget()
{
    const UnitManager* units = Singleton<UnitManager>::instance;
    if (!units)
        return nullptr;
    const Ogre::Vector3 position = getWorldPosition();
    // An angle below 0 or from 180 up means no cone at all, and the nearest target in any
    // direction is taken. Neither search is told fireDistance, so step compares the range itself.
    if (fireAngle < 0.0f || fireAngle >= 180.0f)
        return units->findNearestTarget(getOwnerTeam(), position, true);
    const Ogre::Vector3 forward = getWorldOrientation() * Ogre::Vector3::UNIT_Z;
    return units->findNearestTargetFrom(getOwnerTeam(), position, forward, fireAngle * 3.1415927f / 180.0f, true);
}

// Needs a target that is not null. The range test matches the one in step: a target at exactly
// fireDistance is kept.
bool WeaponProximity::mustDrop(Component* target, const Ogre::Vector3& position) const
{
    // An element that is dying is held on to although its hull is no longer alive, so the beam
    // stays on it through its end.
    Element* element = elementOf(target);
    if (!target->isAlive() && !(element && element->isDying()))
        return true;
    if (element && element->asUnit() && element->isInvulnerable())
        return true;
    return target->getWorldPosition().squaredDistance(position) > fireDistance * fireDistance;
}

// Called once per logic step and held target, so fireDamage acts as a rate per second: 20 with a
// step of 0.01 s deals 0.2. Single hits do nothing here because fire deals them.
void WeaponProximity::act(Component* target)
{
    switch (damageType)
    {
    case continuous:
        target->applyDamage(getOwnerElementOf(), logicStepSeconds() * fireDamage, getOwnerColour(), 1);
        break;
    case stun:
        if (Element* element = elementOf(target))
            element->dampMotion(logicStepSeconds() * fireDamage);
        break;
    default:
        break;
    }
}

void WeaponProximity::step()
{
    if (hasTurret())
        aimTurret();
    const Ogre::Vector3 position = getWorldPosition();
    const float reach = fireDistance * fireDistance;
    if (isPulled())
    {
        for (size_t cannon = 0; cannon < targets.size(); ++cannon)
        {
            if (!targets[cannon])
            {
                // A cannon without a lock looks for one only when the weapon is ready, and a
                // target out of reach is not taken.
                if (isReady())
                {
                    Component* found = findTarget();
                    if (found && found->getWorldPosition().squaredDistance(position) <= reach)
                    {
                        targets[cannon] = found;
                        lockStarts[cannon] = now();
                        startBeams();
                    }
                }
            }
            else if (damageType != singleHits)
            {
                // The lasting types follow the nearest target from step to step, and a change
                // restarts the lock time. Single hits keep their first target until it is dropped,
                // otherwise a rival passing by would keep setting the lock back.
                Component* found = findTarget();
                if (found != targets[cannon])
                {
                    targets[cannon] = found;
                    lockStarts[cannon] = now();
                }
            }
            Component* held = targets[cannon];
            if (!held)
                continue;
            // This also catches a target just switched to that lies out of reach, as the search
            // above does not limit the distance.
            if (mustDrop(held, position))
            {
                targets[cannon] = nullptr;
                // Losing a target stamps the fire time just as a shot does.
                stampFire();
                continue;
            }
            act(held);
        }
    }
    else
        std::fill(targets.begin(), targets.end(), nullptr);

    if (targets.empty())
        return;
    // The oldest lock among the cannons that hold one sets the beam sound; a cannon without a
    // target takes no part, so the first cannon losing its target does not end the others' locks.
    size_t chosen = targets.size();
    for (size_t cannon = 0; cannon < targets.size(); ++cannon)
        if (targets[cannon] && (chosen == targets.size() || lockStarts[cannon] < lockStarts[chosen]))
            chosen = cannon;
    // No lock is left, after a release of the trigger or a loss of the targets, so chains and
    // sound go back. With nothing held the call changes nothing and may repeat each step.
    if (chosen == targets.size())
    {
        releaseBeams();
        return;
    }
    // One second into a lock time of two gives a share of 0.5 and an intensity of 15. Without a
    // lock time the share is a steady 0.5, and a timeScale of 0 brings the intensity to 0.
    const float share = lockTime > 0.0f ? secondsSince(lockStarts[chosen]) / lockTime : 0.5f;
    beamIntensity = (timeScale() != 0.0f ? 30.0f : 0.0f) * share;
    if (beamSound != -1)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playSound3D(beamIntensity, beamSound, position);
}

// Runs at each new lock but fetches chains only for cannons that have none, so beams already drawn
// are left alone.
void WeaponProximity::startBeams()
{
    chains.resize(cannons.size(), -1);
    points.resize(cannons.size());
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (size_t cannon = 0; cannon < chains.size(); ++cannon)
    {
        if (chains[cannon] != -1)
            continue;
        // The points are laid out even without graphics, and a new chain is filled with blank
        // points at once so that it does not show what it held before.
        points[cannon].assign(beamPoints, ChainElement());
        if (!graphics)
            continue;
        chains[cannon] = graphics->acquireBillboardChain(chainSet);
        if (chains[cannon] != -1)
            graphics->updateBillboardChain(chainSet, chains[cannon], points[cannon]);
    }
    SoundManager* sound = Singleton<SoundManager>::instance;
    if (!sound)
        return;
    // Stun plays one effect at the owner's place for each new lock. The other types share a single
    // tracked sound per weapon, whose number is kept so that it can be stopped.
    if (damageType == stun)
    {
        const Element* owner = getOwnerElementOf();
        Ogre::Vector3 ownerPosition = getWorldPosition();
        if (owner)
            owner->getPosition(ownerPosition);
        sound->playEffect(63, ownerPosition, 1.0f, 0.4f);
    }
    else if (beamSound == -1)
        beamSound = sound->startTrackedEffect(getOwnerPlayer() && !isOwnerAI() ? 97 : 96);
}

// Setting each returned chain to -1 and the sound to -1 keeps a second call from giving anything
// back twice. The targets are cleared too, so this ends the locks as well as their picture.
void WeaponProximity::releaseBeams()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (size_t cannon = 0; cannon < chains.size(); ++cannon)
    {
        if (chains[cannon] == -1)
            continue;
        if (graphics)
            graphics->releaseBillboardChain(chainSet, chains[cannon]);
        chains[cannon] = -1;
        points[cannon].clear();
    }
    std::fill(targets.begin(), targets.end(), nullptr);
    std::fill(lockStarts.begin(), lockStarts.end(), 0);
    std::fill(beamStamps.begin(), beamStamps.end(), 0);
    if (beamSound != -1)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->stopTrackedEffect(beamSound);
    beamSound = -1;
    beamIntensity = 0.0f;
}

// Firing.

void WeaponProximity::fire()
{
    if (damageType != singleHits)
        return;
    for (size_t cannon = 0; cannon < targets.size(); ++cannon)
    {
        Component* target = targets[cannon];
        // The lock must be older than lockTime: with 1.5 s, exactly 1.5 is not enough. A lock time
        // of 0 fires at once. isReady is asked again for each cannon, since an earlier one in this
        // loop may just have stamped a shot.
        if (!isReady() || !target || (lockTime > 0.0f && !(secondsSince(lockStarts[cannon]) > lockTime)))
            continue;
        Weapon::fire();
        // The lock stamp is left alone, so further shots at the same target do not wait for the
        // lock time again.
        stampFire();
        Element* owner = getOwnerElementOf();
        const Ogre::ColourValue hitColour = getOwnerColour();
        Element* element = elementOf(target);
        // A human unit takes the hit as a whole element; anything else takes the damage on the
        // very component that was locked.
        if (element && element->asUnitHuman())
            element->applyHit(owner, fireDamage, nullptr, &hitColour, 1);
        else
            target->applyDamage(owner, fireDamage, hitColour, 1);
        playLaunchSound(getWorldPosition());
    }
}

void WeaponProximity::playLaunchSound(const Ogre::Vector3& position)
{
    // Only the players' ships make launch sounds.
    Element* owner = getOwnerElementOf();
    if (!owner || !owner->asUnitHuman())
        return;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(43, position, 1.0f, 0.0f);
}

// Drawing.

void WeaponProximity::frameStep()
{
    // Beams and markers move only on frames marked as render steps; without a clock each call
    // draws.
    if (gameClock() && !gameClock()->renderStep)
        return;
    // updateBeam uses the target and the chain without asking, so both are checked here.
    for (size_t cannon = 0; cannon < targets.size(); ++cannon)
        if (targets[cannon] && cannon < chains.size() && chains[cannon] != -1)
            updateBeam(static_cast<int>(cannon));
    if (!stunMarkers.empty())
        updateMarkers();
}

void WeaponProximity::updateBeam(int cannon)
{
    const size_t index = static_cast<size_t>(cannon);
    colour = getOwnerColour();
    const Ogre::Vector3 start = getWorldPosition();
    const uint32_t time = now();
    // A beam stands still while the game time does not advance (a pause).
    if (time == beamStamps[index])
        return;
    beamStamps[index] = time;
    // Grows from 0 to 1 over the lock time and then stays, which makes the beam swell while it
    // locks; without a lock time it is fixed halfway.
    const float k = lockTime > 0.0f ? std::min(secondsSince(lockStarts[index]) / lockTime, 1.0f) : 0.5f;
    const Ogre::Vector3 end = targets[index]->getWorldPosition();
    const float n = static_cast<float>(beamPoints);
    // Divided by one less than the number of points, so that the last point falls on the target
    // before the jitter is added.
    const Ogre::Vector3 stride = (end - start) / (n - 1.0f);
    const float jitter = damageType == continuous ? 0.75f : (damageType == stun ? 0.5f : 1.0f);
    // Brightness starts at half and width at a fifth of full, and both reach full when the lock is
    // complete.
    const float a = 0.5f * k + 0.5f;
    const float b = 0.8f * k + 0.2f;
    std::vector<ChainElement>& beam = points[index];
    beam.resize(beamPoints);
    RandomGenerator& random = RandomGenerator::shared();
    for (int j = 0; j < beamPoints; ++j)
    {
        const float jf = static_cast<float>(j);
        // Along the beam the width falls towards half and the brightness towards 0.8. The jitter
        // uses the same width factor, so the beam shakes less at its thin end.
        const float w = std::clamp((1.0f - 0.5f * jf / n) * b, 0.0f, 1.0f);
        const float c = std::clamp((1.0f - 0.2f * jf / n) * a, 0.0f, 1.0f);
        ChainElement& point = beam[static_cast<size_t>(j)];
        point.position = start + stride * jf + random.randomVector(jitter * w);
        point.width = width * w;
        // For stun the chain is drawn with zero colour and alpha; the markers show the lock
        // instead.
        point.colour = damageType == stun ? Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f) : colour * c;
    }
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->updateBillboardChain(chainSet, chains[index], beam);
}

void WeaponProximity::updateMarkers()
{
    const float dt = timeScale() * (gameClock() ? gameClock()->renderStepSeconds : 0.0f);
    const Element* owner = getOwnerElementOf();
    Ogre::Quaternion ownerOrientation = Ogre::Quaternion::IDENTITY;
    if (owner)
        owner->getOrientation(ownerOrientation);
    for (size_t cannon = 0; cannon < stunMarkers.size() && cannon < focusMarkers.size(); ++cannon)
    {
        ModelObject& stunMarker = *stunMarkers[cannon];
        ModelObject& focusMarker = *focusMarkers[cannon];
        Component* target = cannon < targets.size() ? targets[cannon] : nullptr;
        const float v = stunMarker.getAlpha();
        float next = 0.0f;
        // Without a target the alpha falls by 4 per second. With one it rises by 2 per second and
        // starts again from 0 once it reaches markerPeak, so a held target pulses.
        if (!target)
            next = v > 0.0f ? std::clamp(v - 4.0f * dt, 0.0f, markerPeak) : 0.0f;
        else
            next = v < markerPeak ? std::clamp(v + 2.0f * dt, 0.0f, markerPeak) : 0.0f;
        stunMarker.setAlpha(next);
        focusMarker.setAlpha(next);
        if (next <= 0.0f)
            continue;
        // With no target the marker keeps its last place and size while it fades out.
        if (target)
        {
            const Ogre::Vector3 scale = target->getWorldScaleFactor();
            // One and a half times the largest axis, but no more than 15: a scale of 4 gives 6,
            // and anything from 10 up gives 15.
            const float m = std::min(1.5f * std::max({scale.x, scale.y, scale.z}), 15.0f);
            stunMarker.setLocalScale(Ogre::Vector3(m, m, m));
            stunMarker.setNodePosition(target->getWorldPosition());
        }
        stunMarker.setNodeOrientation(cameraOrientation());
        focusMarker.roll(32.0f * dt);
        const Ogre::Quaternion current = focusMarker.getNodeOrientation();
        const Ogre::Vector3 axis = (current * Ogre::Vector3::UNIT_Z).normalisedCopy();
        // The direction is turned into the owner's frame because the focus marker's node
        // orientation is set relative to what it hangs on.
        const Ogre::Vector3 toward =
            ownerOrientation.Inverse() * (stunMarker.getWorldPosition() - focusMarker.getWorldPosition());
        // Markers at the same spot have no direction to normalise, so the orientation then stays.
        // Otherwise the marker is turned by the shortest way from its present axis, which keeps
        // the roll added above.
        if (toward.squaredLength() > 0.0f)
            focusMarker.setNodeOrientation(axis.getRotationTo(toward.normalisedCopy(), Ogre::Vector3::UNIT_Y) *
                                           current);
    }
}
