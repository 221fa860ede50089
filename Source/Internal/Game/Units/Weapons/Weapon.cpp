/*
 * Carries a weapon from its XML data through trigger, reload and firing effect. A trigger entry
 * goes to updateTrigger, which compares the behaviour bits with the entry's mask and runs the pull
 * or release hooks; the default whilePulled calls fire. Reload state is not stored: it is worked
 * out on demand from the game clock, the last stamp and getReloadTime, which depends on the
 * owner's player. Firing and stamping are separate calls, so whoever fires must also call
 * stampFire for the reload to start.
 */
#include "Game/Units/Weapons/Weapon.h"

#include "Game/Rules/ScoreManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/LogText.h"
#include "Game/Units/Players/Player.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/LogManager.h"

#include <algorithm>
#include <string>

Weapon::Weapon(XmlElement* element, ComponentOwner* owner) : Component(element, owner)
{
    // In a constructor the call reaches this class's version even when a derived class overrides
    // it, so derived classes have to load their own blocks. It must come before hasLock, which
    // reads the flag loaded here.
    loadWeaponData(element);
    if (hasLock() && !isOwnerAI())
        lockTargets.reserve(8);
    pulled = false;
}

Weapon::~Weapon() = default;

void Weapon::loadWeaponData(XmlElement* element)
{
    if (!element)
        return;
    element->queryIntAttribute("WeaponType", &weaponType);
    XmlElement* data = element->firstChildElement("WeaponData");
    if (!data)
        return;
    data->queryIntAttribute("WeaponPriority", &weaponPriority);
    data->queryIntAttribute("WeaponBehaviour", &weaponBehaviour);
    // Below 0 the weapon would count as reloaded before it fired and show a negative reload: such
    // a time is read as 0, with a line naming the file.
    data->queryFloatAttribute("ReloadTime", &reloadTime, 0.0f, XmlElement::largestFloat);
    data->queryIntAttribute("HasLock", &lockFlag);
    data->queryIntAttribute("AffectorType", &affectorType);
    data->queryFloatAttribute("AffectorScaleFactor", &affectorScaleFactor);
    data->queryFloatAttribute("AffectorPowerFactor", &affectorPowerFactor);
    data->queryVector3Attribute("AffectorPosition", &affectorPosition);
}

void Weapon::writeVector(XmlElement* element, const char* name, const Ogre::Vector3& value)
{
    element->setVector3Attribute(name, value);
}

void Weapon::readVector(XmlElement* element, const char* name, Ogre::Vector3& value)
{
    if (element)
        element->queryVector3Attribute(name, &value);
}

void Weapon::writeSpacer(XmlElement* element, int blanks)
{
    // The count must not be negative, as the cast to size_t would turn it into an enormous length.
    element->setAttribute("$", std::string(static_cast<size_t>(blanks), ' ').c_str());
}

void Weapon::saveWeaponData(XmlElement* element)
{
    if (!element)
        return;
    Component::saveComponentData(element);
    element->setIntAttribute("WeaponType", weaponType);
    XmlElement* data = new XmlElement("WeaponData");
    data->setIntAttribute("WeaponPriority", weaponPriority);
    data->setIntAttribute("WeaponBehaviour", weaponBehaviour);
    data->setFloatAttribute("ReloadTime", reloadTime);
    data->setIntAttribute("HasLock", lockFlag);
    writeSpacer(data, 13);
    data->setIntAttribute("AffectorType", affectorType);
    writeSpacer(data, 13);
    data->setFloatAttribute("AffectorScaleFactor", affectorScaleFactor);
    data->setFloatAttribute("AffectorPowerFactor", affectorPowerFactor);
    writeSpacer(data, 13);
    writeVector(data, "AffectorPosition", affectorPosition);
    element->linkEndChild(data);
}

void Weapon::reset()
{
    Component::reset();
    resetState();
    // Zero means "last fired at game time 0": with the clock at 5000 ms the weapon counts 5 s
    // since its shot and a 1 s reload is over.
    lastShotTime = 0;
    cueTime = 0;
    enabled = true;
    pulled = false;
}

void Weapon::setActive(bool withEffects)
{
    resetState();
    // The class name is required: a plain destroy call would come back to setActive through the
    // override and recurse without end.
    Component::destroy(withEffects);
}

Element* Weapon::getOwnerElementOf() const
{
    return dynamic_cast<Element*>(getOwner());
}

Player* Weapon::getOwnerPlayer() const
{
    const Element* element = getOwnerElementOf();
    return element ? element->getOwner() : nullptr;
}

Ogre::ColourValue Weapon::getOwnerColour() const
{
    const Player* player = getOwnerPlayer();
    if (!player)
        return Ogre::ColourValue::White;
    return Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3]);
}

bool Weapon::isOwnerAI() const
{
    const Player* player = getOwnerPlayer();
    // A weapon without a player counts as not AI, so its reload time follows the score level.
    return player && player->getAdversary() != 0;
}

int Weapon::getOwnerTeam() const
{
    const Player* player = getOwnerPlayer();
    return player ? player->getTeam() : 0;
}

bool Weapon::isOwnerHuman() const
{
    Element* element = getOwnerElementOf();
    return element && element->asUnitHuman();
}

bool Weapon::updateTrigger(int32_t mask)
{
    const bool before = pulled;
    // One shared bit is enough. Behaviour 1 is pulled by the primary entry (1 & 0x3 = 1) and
    // released by the secondary one (1 & 0x2 = 0); behaviour 8 is pulled by both the held and the
    // idle entry.
    if ((weaponBehaviour & mask) != 0)
    {
        if (!pulled)
        {
            // The flag changes before the hook runs, so onPull already sees the weapon as pulled;
            // whilePulled then follows in the same step.
            pulled = true;
            onPull();
        }
        whilePulled();
    }
    else
    {
        if (pulled)
        {
            pulled = false;
            onRelease();
        }
        whileReleased();
    }
    // Compared after the hooks, so a hook that calls setPulled affects the result too.
    return pulled != before;
}

bool Weapon::triggerPress()
{
    // The secondary entry runs only if the primary one left the flag unchanged, so one call can
    // run the hooks of two entries.
    if (triggerPrimary())
        return true;
    return triggerSecondary();
}

float Weapon::getSecondsSinceFire()
{
    // The times are subtracted before the conversion to float, which keeps the millisecond steps
    // exact even when the clock has grown large.
    return static_cast<float>(GameClock::currentGameMs() - lastShotTime) * 0.001f;
}

void Weapon::stampFire()
{
    lastShotTime = GameClock::currentGameMs();
}

bool Weapon::canRepeatCue()
{
    return isOperational() && static_cast<float>(GameClock::currentGameMs() - cueTime) * 0.001f > 1.0f;
}

void Weapon::stampCue()
{
    cueTime = GameClock::currentGameMs();
}

bool Weapon::isReady()
{
    // The comparison is strict: even with a reload time of 0 the weapon is not ready again within
    // the millisecond of its shot.
    return enabled && isOperational() && getSecondsSinceFire() > getReloadTime();
}

float Weapon::getReloadProgress()
{
    const float reload = getReloadTime();
    // Guards the division below. It comes before the operational test, so a weapon without reload
    // time reports 1 even when it is not operational.
    if (reload == 0.0f)
        return 1.0f;
    if (!isOperational())
        return 0.0f;
    return std::min(getSecondsSinceFire() / reload, 1.0f);
}

float Weapon::humanReloadScale(uint32_t level)
{
    if (level == 0)
        return 1.0f;
    const float clamped = std::clamp(static_cast<float>(level), 1.0f, 100.0f);
    // Falls in a straight line from 1 at level 1 to 0.25 at level 100; level 50 gives 1 - 49 / 99
    // * 0.75, about 0.63.
    return 1.0f - (clamped - 1.0f) / 99.0f * 0.75f;
}

float Weapon::aiReloadDivisor(const std::vector<float>& table, int step)
{
    if (table.empty())
        return 1.0f;
    // Steps outside the table use its nearest end: with three entries, step -1 reads index 0 and
    // step 7 reads index 2.
    const size_t index = std::min(static_cast<size_t>(std::max(step, 0)), table.size() - 1);
    const float divisor = table[index];
    // Values up to 1 count as 1, so the table can shorten a reload but never lengthen it, and a
    // zero never reaches a division.
    return divisor <= 1.0f ? 1.0f : divisor;
}

float Weapon::getReloadTime()
{
    if (isOwnerAI())
    {
        const SessionManager* session = Singleton<SessionManager>::instance;
        float divisor = session ? session->getProgression() : 1.0f;
        // Progression below 1 is raised to 1. For example, a 2 s reload with factor 1 takes 2 s at
        // progression 0.5 and 0.5 s at progression 4.
        if (divisor <= 1.0f)
            divisor = 1.0f;
        return reloadTime * reloadFactor / divisor;
    }
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    // Also used for owners without a player. Without a score manager level 0 applies, which leaves
    // the time unscaled; at level 100 a 2 s reload with factor 1 takes 0.5 s.
    return reloadTime * reloadFactor * humanReloadScale(score ? score->level : 0);
}

void Weapon::fire()
{
    // The default type -1 ends here, so a weapon without affector data has no firing effect.
    if (affectorType < 0 || affectorType > lastAffectorType)
        return;
    AffectorManager* affectors = Singleton<AffectorManager>::instance;
    Element* owner = getOwnerElementOf();
    if (!affectors || !owner)
        return;
    const float scale = getMaxScale();
    // The offset is in the weapon's own space: it is scaled, then turned with the weapon, then
    // added to its world position, so the effect keeps its place on a scaled or rotated model.
    const Ogre::Vector3 position = getWorldPosition() + getWorldOrientation() * (affectorPosition * scale);
    const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    const Ogre::ColourValue colour = getOwnerColour();
    AffectorRequest request;
    request.requester = owner;
    request.exclusionMode = ownEffectExclusion;
    request.type = affectorType;
    // The request points at the locals above, so they must outlive the createAffector call.
    request.position = &position;
    request.orientation = &orientation;
    request.startScale = scale * affectorScaleFactor;
    request.power = affectorPowerFactor;
    request.colour = &colour;
    request.createWhenNoneFree = true;
    if (Affector* affector = affectors->createAffector(request))
        affector->follow(owner, true);
}

void Weapon::resizeLockTargets(int count)
{
    // Every entry is emptied, even if the count stays the same, so targets have to be assigned
    // again afterwards. A negative count gives an empty list.
    if (hasLock())
        lockTargets.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
}

Component* Weapon::getLockTarget(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < lockTargets.size() ? lockTargets[static_cast<size_t>(index)]
                                                                          : nullptr;
}

void Weapon::setLockTarget(int index, Component* target)
{
    if (index >= 0 && static_cast<size_t>(index) < lockTargets.size())
        lockTargets[static_cast<size_t>(index)] = target;
}

void Weapon::clearLockTargets()
{
    // Keeps the number of entries, so the indices stay valid for setLockTarget.
    std::fill(lockTargets.begin(), lockTargets.end(), nullptr);
}

void Weapon::swapLockTargets(int first, int second)
{
    // Both indices must lie in the list; if either does not, neither entry changes.
    if (first >= 0 && second >= 0 && static_cast<size_t>(first) < lockTargets.size() &&
        static_cast<size_t>(second) < lockTargets.size())
        std::swap(lockTargets[static_cast<size_t>(first)], lockTargets[static_cast<size_t>(second)]);
}

void Weapon::hitWithHook(Projectile* hook, btCollisionShape*, Element* other, btCollisionShape*,
                         const Ogre::Vector3& point)
{
    // Only the hook weapon holds what its hook hits; the others only note it.
    logLine("Weapon " + describe(this) + ": hitWithHook(" + describe(hook) + ", " + describe(other) + ", " +
                describe(point) + ")",
            3);
}
