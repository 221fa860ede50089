/*
 * Drives the ship-state pieces of the HUD and a column of charge icons, one icon per type. On each
 * render step update() first steps the spirit model, orbit display, compass and bonus rings, then
 * compares every type's charge with the last one in chargeLevels. A drop from full queues the type
 * in pendingTypes, showPendingIcon() takes one type from the queue and slides its icon in, and
 * stepIcons() moves the active icons through their states. The order of the pool's active list
 * sets the slots in the column, so code that adds or removes icons also has to queue their moves.
 */
#include "Game/Presentation/HudCockpit.h"

#include "Game/Presentation/HudBonusRings.h"
#include "Game/Presentation/HudCompassArrows.h"
#include "Game/Presentation/HudOrbitDisplay.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudSpiritModel.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Modules/ModuleMovementPropellers.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/Weapon.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>

namespace
{
constexpr float slideSeconds = 0.6f;
constexpr int weaponGroups = 5;

// Moves the first active icon of the type to the free list (the last active entry takes its
// place); false when none of the type is shown.
bool releaseType(ObjectPool<HudWeaponIcon>& pool, int32_t type)
{
    const auto& active = pool.getActive();
    for (size_t index = 0; index < active.size(); ++index)
        if (active[index].typeId == type)
        {
            pool.moveActiveToFree(index);
            return true;
        }
    return false;
}

// The empty callback means that the icons go back to the free list without being reset; reset()
// does that itself beforehand.
void releaseAll(ObjectPool<HudWeaponIcon>& pool)
{
    pool.recycleAllWith([](HudWeaponIcon*) {});
}
}

HudCockpit::HudCockpit(const std::string& fontName, const std::string& materialSchemeName, ModelObject* parent,
                       ModelObject* orbitParent, const Ogre::Vector3& compassPosition,
                       const Ogre::Vector3& iconColumnPosition, const Ogre::Vector3& spiritPosition, float size,
                       const Ogre::ColourValue& colour, bool full)
{
    const Ogre::Vector3 depth(0.0f, 0.0f, compassPosition.z);
    // Without the full flag only the weapon icons are made, which is why update(), reset() and the
    // destructor cope with null pieces.
    if (full)
    {
        spiritModel = new HudSpiritModel(fontName, materialSchemeName, parent, spiritPosition, size, colour);
        orbitDisplay = new HudOrbitDisplay(orbitParent, depth, colour);
        compassArrows = new HudCompassArrows(fontName, materialSchemeName, parent, compassPosition, size, colour);
        bonusRings = new HudBonusRings(fontName, materialSchemeName, parent, depth, size, colour);
    }
    // Starting at full means that a first reading below 1 already counts as a drop and shows its
    // icon.
    chargeLevels.fill(1.0f);
    // One icon per type is built here and put on the free list, so showing one later creates no
    // models. It also means that a type can be on screen only once.
    for (int type = 0; type < HudWeaponIcon::typeCount; ++type)
        iconPool.add(new HudWeaponIcon(type, fontName, materialSchemeName, parent, iconColumnPosition, size, colour),
                     type);
    releaseAll(iconPool);
}

HudCockpit::~HudCockpit()
{
    iconPool.clear();
    delete bonusRings;
    delete compassArrows;
    delete orbitDisplay;
    delete spiritModel;
}

// Type 0 is the boost and types 1 to 5 are weapon groups 0 to 4. A result of -1 means that there
// is nothing to read (no human ship, no such group, no weapon in it), and update() never shows an
// icon for it.
float HudCockpit::readCharge(int type)
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    const UnitHuman* ship = session && session->playerUnit ? session->playerUnit->asUnitHuman() : nullptr;
    if (!ship)
        return -1.0f;
    if (type == 0)
    {
        const auto* propellers = dynamic_cast<const ModuleMovementPropellers*>(ship->getMovement());
        return propellers ? propellers->getBoostLevel() : 0.0f;
    }
    const int group = type - 1;
    if (group >= weaponGroups)
        return -1.0f;
    // The first weaponry module of this kind decides; later systems are not looked at.
    for (const auto& system : ship->getSystems())
        if (const auto* weaponry = dynamic_cast<const ModuleWeaponryWeaponsHuman*>(system.get()))
        {
            Weapon* weapon = weaponry->getCurrentWeapon(group);
            if (!weapon)
                return -1.0f;
            // The reload's progress: 1 when the weapon is ready to fire again.
            return std::clamp(weapon->getReloadProgress(), 0.0f, 1.0f);
        }
    return -1.0f;
}

void HudCockpit::update()
{
    if (!HudPlacement::renderStep())
        return;
    if (spiritModel)
        spiritModel->update();
    if (orbitDisplay)
        orbitDisplay->update();
    if (compassArrows)
        compassArrows->update();
    if (bonusRings)
    {
        // Rebuilt on every step, since the set of active icons changes, and before the rings'
        // update, which reads it. The icons are stepped further down, so the rings test against
        // their texts as the previous step left them.
        bonusRings->textsToClear.clear();
        if (compassArrows)
            bonusRings->textsToClear.push_back(compassArrows->nameText);
        for (const auto& entry : iconPool.getActive())
            bonusRings->textsToClear.insert(bonusRings->textsToClear.end(),
                                            {entry.object->nameText, entry.object->valueText});
        bonusRings->update();
    }
    for (int type = 0; type < HudWeaponIcon::typeCount; ++type)
    {
        const float charge = chargeReader(type);
        // Only a drop from exactly full to a charge in [0, 1) shows an icon.
        if (charge >= 0.0f && charge < 1.0f && chargeLevels[static_cast<size_t>(type)] == 1.0f)
            pendingTypes.push_back(type);
        // Stored even when negative. With readings 1, 0.3, 0.5 only the 0.3 raises an icon, and
        // after a -1 the charge must be seen at exactly 1 before a drop counts again.
        chargeLevels[static_cast<size_t>(type)] = charge;
    }
    // One type per render step: two weapons fired together bring in their icons on successive
    // steps, each with its own slot.
    if (!pendingTypes.empty())
        showPendingIcon();
    stepIcons();
}

void HudCockpit::showPendingIcon()
{
    const int32_t type = pendingTypes.front();
    pendingTypes.erase(pendingTypes.begin());
    // Counted before acquire() adds the new icon, so it is the number of icons already in the
    // column.
    const size_t shown = iconPool.getActive().size();
    Ogre::Vector3 slot;
    HudWeaponIcon* icon = iconPool.acquire(type);
    // Each shown icon takes 4 times the model's y scale. With two shown and a scale of 0.5 the new
    // slot lies 2 * 4 * 0.5 = 4 below the base position.
    if (icon)
        slot = icon->basePosition - Ogre::Vector3::UNIT_Y * (static_cast<float>(shown) * 4.0f *
                                                             icon->iconModel->getLocalScale().y);
    else
    {
        // Already shown: it restarts in its place, now last in the list.
        if (!releaseType(iconPool, type))
            return;
        icon = iconPool.acquire(type);
        if (!icon)
            return;
        // The place comes from where the icon stands now, not from the count, and is read before
        // the reset below.
        slot = icon->anchor->getNodePosition();
    }
    icon->reset();
    const uint32_t now = HudPlacement::gameNow();
    // The icon starts 4 units under its slot and slides up into it.
    icon->moves.push_back({slot - Ogre::Vector3::UNIT_Y * 4.0f, slot, slideSeconds, now});
    icon->enterState(HudWeaponIcon::Begin);
}

void HudCockpit::stepIcons()
{
    size_t index = 0;
    // The size is read again on each pass because a finished icon leaves the list inside the loop.
    while (index < iconPool.getActive().size())
    {
        HudWeaponIcon* icon = iconPool.getActive()[index].object;
        const float charge = chargeReader(icon->type);
        icon->update();
        switch (icon->state)
        {
        case HudWeaponIcon::Finished:
        {
            const uint32_t now = HudPlacement::gameNow();
            const auto& active = iconPool.getActive();
            // The icons after the finished one each move up a slot: if the first of three ends,
            // the second goes from slot 1 to 0 and the third from 2 to 1. The slots come from list
            // indexes, so this has to be done before the removal changes them.
            for (size_t later = index + 1; later < active.size(); ++later)
            {
                HudWeaponIcon* below = active[later].object;
                const float step = 4.0f * below->iconModel->getLocalScale().y;
                const float j = static_cast<float>(later);
                below->moves.push_back({below->basePosition - Ogre::Vector3::UNIT_Y * (j * step),
                                        below->basePosition - Ogre::Vector3::UNIT_Y * ((j - 1.0f) * step),
                                        slideSeconds, now});
            }
            icon->reset();
            // The last entry takes this place; it is stepped on the next render step.
            iconPool.moveActiveToFree(index);
            break;
        }
        case HudWeaponIcon::Begin:
            icon->begin();
            break;
        case HudWeaponIcon::Charging:
            icon->showCharging(charge);
            break;
        case HudWeaponIcon::Recharging:
            icon->showRecharging(charge);
            break;
        case HudWeaponIcon::Full:
            // Waits until the state's progress has run out before moving on.
            if (icon->progress == 1.0f)
                icon->showFull();
            break;
        case HudWeaponIcon::FadingOut:
            icon->fadeOut();
            break;
        default:
            break;
        }
        ++index;
    }
}

void HudCockpit::reset()
{
    if (spiritModel)
        spiritModel->reset();
    if (orbitDisplay)
        orbitDisplay->reset();
    if (compassArrows)
        compassArrows->reset();
    if (bonusRings)
        bonusRings->reset();
    chargeLevels.fill(1.0f);
    // Icons are reset while still active, since releasing them empties the list walked here.
    for (const auto& entry : iconPool.getActive())
        entry.object->reset();
    releaseAll(iconPool);
    pendingTypes.clear();
}
