/*
 * Turns a player's controller input into trigger calls and runs the target lock that delays lock
 * weapons. Control hands each available weapon a trigger entry for its group's button; a released
 * lock weapon is not fired there but parked in pendingLockWeapon. ControlFrame then starts the
 * search, waits out the delay, fires the parked weapon and stops the search. The two share the
 * request flag, the parked weapon and the search's start time, which reset clears together.
 */
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"

#include "Game/Presentation/HudManager.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"

#include <algorithm>

ModuleWeaponryWeaponsHuman::ModuleWeaponryWeaponsHuman(Compound* owner, XmlElement* root)
    : ModuleWeaponryWeapons(owner, root, "WEAPONRYWEAPONSHUMAN")
{
    lockRequested = false;
    pendingLockWeapon = nullptr;
    lockStartTime = GameClock::currentGameMs();
    // Counts come from the groups as the base constructor left them, so this has to follow it.
    resetAvailableCounts();
}

void ModuleWeaponryWeaponsHuman::reset()
{
    ModuleWeaponryWeapons::reset();
    lockRequested = false;
    pendingLockWeapon = nullptr;
    lockStartTime = GameClock::currentGameMs();
}

Weapon* ModuleWeaponryWeaponsHuman::getCurrentWeapon(int group) const
{
    // The range test comes first because it guards the array read after it. A count of 0 hides the
    // group's weapon even though the group still holds it.
    if (group < 0 || group >= groupCount || available[group] == 0)
        return nullptr;
    const Group& weapons = groups[static_cast<size_t>(group)];
    const int index = selected[group];
    // The selected index is checked against the real size, so an empty group gives null.
    return index >= 0 && static_cast<size_t>(index) < weapons.size() ? weapons[static_cast<size_t>(index)] : nullptr;
}

int ModuleWeaponryWeaponsHuman::getAvailableCount(int group) const
{
    return group >= 0 && group < groupCount ? available[group] : 0;
}

void ModuleWeaponryWeaponsHuman::setAvailableCount(int group, int count)
{
    if (group < 0 || group >= groupCount)
        return;
    // A count of 5 for a group of 3 weapons is stored as 3, which keeps the loop in control within
    // the group.
    available[group] = std::min(count, static_cast<int>(groups[static_cast<size_t>(group)].size()));
}

void ModuleWeaponryWeaponsHuman::setAvailableCountAll(int count)
{
    for (int group = 0; group < groupCount; ++group)
        setAvailableCount(group, count);
}

void ModuleWeaponryWeaponsHuman::resetAvailableCounts()
{
    for (int group = 0; group < groupCount; ++group)
        available[group] = static_cast<int>(groups[static_cast<size_t>(group)].size());
}

float ModuleWeaponryWeaponsHuman::getReloadProgress(int group) const
{
    Weapon* weapon = getCurrentWeapon(group);
    return weapon ? weapon->getReloadProgress() : 0.0f;
}

float ModuleWeaponryWeaponsHuman::getChargeLevel(int group) const
{
    Weapon* weapon = getCurrentWeapon(group);
    return weapon ? weapon->getChargeLevel() : 0.0f;
}

int ModuleWeaponryWeaponsHuman::highestFreeGroup()
{
    const ScoreManager* score = Singleton<ScoreManager>::instance;
    // Without a score manager the limit is 1, as in a run without the extended weaponry.
    return score && score->extendedWeaponry != 0 ? 4 : 1;
}

void ModuleWeaponryWeaponsHuman::showLockedMessage()
{
    HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return;
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    hud->setPrompterCharacterHeight(HudManager::messagePrompter, 0.2f);
    hud->setPrompterText(HudManager::messagePrompter,
                         language ? language->getText(lockedWeaponText) : Ogre::UTFString(), 0.0f, 0.5f, true, 0.5f);
    const float emphasis[8] = {0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 2.5f, 0.0f, 1.0f};
    hud->setMessageEmphasis(emphasis, GameClock::currentGameMs());
}

void ModuleWeaponryWeaponsHuman::control(ControllerList* controller)
{
    if (!controller)
        return;
    // Group 0 waits while the first weapon of group 1 is engaged (an empty group is not busy).
    const auto groupOneBusy = [this] { return !groups[1].empty() && groups[1].front()->isEngaged(); };
    bool busy = groupOneBusy();
    const int highest = highestFreeGroup();
    // Runs from group 4 down so that group 1 is handled before group 0, whose turn depends on it.
    for (int group = groupCount - 1; group >= 0; --group)
    {
        if (group > highest)
        {
            // A locked group without available weapons stays silent; the text appears only for
            // weapons the ship has.
            if (available[group] > 0 && controller->wasPressed(group))
                showLockedMessage();
        }
        else if (group != 0 || !busy)
        {
            // Every available weapon of the group is triggered, not just the selected one. Each
            // gets at most one entry per step, with press tested before hold and hold before
            // release.
            for (int index = 0; index < available[group]; ++index)
            {
                Weapon* weapon = getWeapon(group, index);
                if (!weapon)
                    continue;
                if (controller->wasPressed(group))
                    weapon->triggerPrimary();
                else if (controller->isHeld(group))
                    weapon->triggerSecondary();
                else if (controller->wasReleased(group))
                {
                    // A lock weapon is only remembered here; controlFrame fires it once the lock
                    // has had its time.
                    if (weapon->hasLock())
                        pendingLockWeapon = weapon;
                    else
                        weapon->triggerHeld();
                }
                else
                    weapon->triggerIdle();
            }
        }
        // Read again after group 1 got its triggers, so a group 1 weapon that engages in this step
        // already holds group 0 back. Group 0 then gets no trigger entry at all, not even the idle
        // one.
        if (group == 1)
            busy = groupOneBusy();
    }
}

void ModuleWeaponryWeaponsHuman::controlFrame(ControllerList* controller)
{
    // A null controller only prevents new requests; a lock cycle already under way continues
    // below.
    if (controller)
        for (int group = 0; group < 2; ++group)
        {
            // A hold counts as well as a press, so a weapon that becomes ready while the button is
            // down still requests its lock.
            const bool asked =
                controller->wasPressed(group) || (controller->isHeld(group) && controller->getHeldGameTime(group) > 0.0f);
            Weapon* weapon = getCurrentWeapon(group);
            if (asked && weapon && weapon->hasLock() && weapon->isReady())
                lockRequested = true;
        }
    UnitHuman* human = owner ? owner->asUnitHuman() : nullptr;
    if (!human)
        return;
    TargetLock* lock = human->getTargetLock();
    if (!lock)
        return;
    const uint32_t now = GameClock::currentGameMs();
    // Requested but not yet released: the search is started once and its time noted, and later
    // passes leave both alone. The return keeps the search from being stopped below.
    if (lockRequested && !pendingLockWeapon)
    {
        if (!lock->isSearching())
        {
            lock->startSearch();
            lockStartTime = now;
        }
        return;
    }
    if (pendingLockWeapon)
    {
        // With a search begun at 5000 ms and a release at 5400 ms, 0.4 s have passed and the
        // weapon stays parked; the first pass at or after 6000 ms fires it. A release after more
        // than a second fires in the next pass.
        if (static_cast<float>(now - lockStartTime) * 0.001f < lockDelay)
            return;
        pendingLockWeapon->triggerHeld();
        if (pendingLockWeapon->hasLock())
            lockRequested = false;
        pendingLockWeapon = nullptr;
    }
    // Reached after the parked weapon fired, or when nothing is requested or parked.
    lock->stopSearch();
}
