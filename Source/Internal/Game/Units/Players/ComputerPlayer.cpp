/*
 * Steps unit groups after the controller lists and enters each agent in them; createControllers
 * has to run first, because the groups do not exist until then.
 */
#include "Game/Units/Players/ComputerPlayer.h"

#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Core/UnitGroupManager.h"
#include "GameEngine/Managers/Subsystems/Input/ControllerList.h"

ComputerPlayer::ComputerPlayer(const std::string& name, int index, int team, int adversary)
    : Player(name, index, team, adversary)
{
}

ComputerPlayer::~ComputerPlayer() = default;

void ComputerPlayer::createControllers()
{
    if (!unitGroups)
        unitGroups.reset(new UnitGroupManager(this));
    ControllerList* list = new ControllerList;
    list->add(new IdleController);
    setControllers(list);
}

void ComputerPlayer::update()
{
    Player::update();
    if (unitGroups)
        unitGroups->update();
}

void ComputerPlayer::addUnit(Unit* /*unit*/, UnitAgent* agent)
{
    if (!agent)
        return;
    // An agent added before createControllers still gets the idle list below but joins no group,
    // and nothing enters it later.
    if (unitGroups)
        unitGroups->addUnit(agent);
    if (agent->unit)
        agent->unit->setController(getIdleControllers());
}
