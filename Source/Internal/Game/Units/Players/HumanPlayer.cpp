/*
 * Routes one player's input to a single unit at a time by swapping controller lists: the selected
 * unit reads the assigned list, the others the idle one. Units arrive through addUnit, and
 * selectedUnit indexes them in that order. Both ways of changing the selection run deselect on the
 * old unit before select on the new one, so two units never share the input.
 */
#include "Game/Units/Players/HumanPlayer.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitGroupManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/CameraRig.h"

#include <algorithm>

namespace
{
constexpr SoundId unitSwitchSound = 70;
constexpr int whiteFlashKind = 4;
constexpr float whiteFlashSeconds = 0.5f;
}

HumanPlayer::HumanPlayer(const std::string& name, int index, int team, int /*unused*/, int controllerIndex)
    : Player(name, index, team, 0), controllerIndex(controllerIndex)
{
    createControllers();
}

HumanPlayer::~HumanPlayer() = default;

void HumanPlayer::createControllers()
{
    // A repeated call keeps the existing manager and its groups; only the controller list is
    // replaced.
    if (!unitGroups)
        unitGroups.reset(new UnitGroupManager(this));
    ControllerList* list = new ControllerList;
    list->add(new HumanController(controllerIndex));
    list->add(new HumanController(controllerIndex + 1));
    setControllers(list);
}

void HumanPlayer::update()
{
    Player::update();
    if (unitGroups)
        unitGroups->update();
}

Unit* HumanPlayer::getSelectedUnit() const
{
    // The range check matters before the first addUnit, when selectedUnit is 0 but the list is
    // empty: the answer is then null.
    return selectedUnit >= 0 && selectedUnit < static_cast<int>(units.size()) ? units[selectedUnit] : nullptr;
}

void HumanPlayer::addUnit(Unit* unit, UnitAgent* agent)
{
    if (!unit)
        return;
    units.push_back(unit);
    if (unit->asUnitHuman())
    {
        // Tested after the push, so 1 means this unit has index 0, which selectedUnit names from
        // the start; it gets the input without a call to select.
        if (units.size() == 1)
        {
            unit->setController(getControllers());
        }
        else
        {
            unit->setController(getIdleControllers());
            unit->setSelected(false);
        }
        return;
    }
    unit->setController(getIdleControllers());
    if (agent && unitGroups)
        unitGroups->addUnit(agent);
}

void HumanPlayer::deselect(Unit* unit)
{
    unit->setController(getIdleControllers());
    unit->highlight(false);
    unit->setSelected(false);
}

void HumanPlayer::select(Unit* unit)
{
    unit->setController(getControllers());
    unit->highlight(true);
    unit->setSelected(true);
}

void HumanPlayer::selectNextUnit()
{
    // With fewer than two units there is nothing to switch to, and the return also keeps an empty
    // list from being indexed or used as the divisor below.
    if (units.size() < 2)
        return;
    deselect(units[selectedUnit]);
    // Wraps at the end: with three units, index 2 gives (2 + 1) % 3 = 0.
    selectedUnit = (selectedUnit + 1) % static_cast<int>(units.size());
    Unit* unit = units[selectedUnit];
    select(unit);

    // A player without a rig has no camera to turn; the selection feedback still plays.
    if (cameraRig)
    {
        CameraHandler* handler = cameraRig->getCurrentHandler();
        // This leaves the whole method, so the new unit is already selected but neither the sound
        // nor the flash plays.
        if (!handler || handler->isTargetless())
            return;
        static_cast<AdvancedCameraHandler*>(handler)->setTarget(0, unit->getMainHull());
    }

    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(unitSwitchSound, Ogre::Vector3::ZERO, 1.0f);
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
    {
        if (ScreenEffects* effects = graphics->screenEffects)
        {
            // Ends a flash still running from a quick earlier switch before the new one starts.
            effects->stopEffect(whiteFlashKind);
            effects->startEffect(whiteFlashSeconds, whiteFlashKind, true);
        }
    }
}

void HumanPlayer::selectUnit(Unit* unit)
{
    const auto found = std::find(units.begin(), units.end(), unit);
    if (found == units.end())
        return;
    const int index = static_cast<int>(found - units.begin());
    if (index == selectedUnit)
        return;
    // The search succeeded, so the list is not empty and the old index can be used directly.
    deselect(units[selectedUnit]);
    selectedUnit = index;
    select(unit);
}

void HumanPlayer::setCameraRig(CameraRig* rig, bool activate)
{
    cameraRig = rig;
    // Without a unit there is nothing to point at yet; the rig keeps its targets.
    Unit* unit = getSelectedUnit();
    if (cameraRig && unit)
        cameraRig->setTarget(unit->getMainHull(), activate);
}
