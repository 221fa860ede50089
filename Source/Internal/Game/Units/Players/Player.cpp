/*
 * Owns the controller lists that units read through plain pointers, and steps them once per
 * update. The constructor builds the idle and scripted lists, so these exist before any subclass
 * code runs, while the assigned list stays null until setControllers.
 */
#include "Game/Units/Players/Player.h"

#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"

#include <algorithm>

Player::Player(const std::string& name, int index, int team, int adversary)
    : name(name), index(index), team(team), adversary(adversary)
{
    buildControllers();
}

Player::~Player() = default;

void Player::buildControllers()
{
    idleControllers.reset(new ControllerList);
    idleControllers->add(new IdleController);
    scriptedControllers.reset(new ControllerList);
    scriptedControllers->add(new ScriptedController);
    std::fill(std::begin(userValues), std::end(userValues), 0u);
}

void Player::update()
{
    // Until the set-up assigns its list a player has none to step.
    if (controllers)
        controllers->update();
    // No null check is needed here, since buildControllers ran in the constructor.
    idleControllers->update();
    scriptedControllers->update();
}

Controller* Player::getIdleController() const
{
    return idleControllers->get(0);
}

Controller* Player::getScriptedController() const
{
    return scriptedControllers->get(0);
}

void Player::setControllers(ControllerList* list)
{
    // Without this return the same list would end up with two owners and be deleted twice.
    if (list == controllers.get())
        return;
    if (controllers)
        replacedControllers.push_back(std::move(controllers));
    controllers.reset(list);
}
