/*
 * Holds the neutral answers for containers without a target or boost, and restarts the activity
 * time on reset so idleness counts from there.
 */
#include "Game/Units/Modules/ModuleMovement.h"

#include "GameEngine/Foundation/GameClock.h"

void ModuleMovement::reset()
{
    Module::reset();
    lastActiveTime = GameClock::currentGameMs();
}

Element* ModuleMovement::getTarget()
{
    return nullptr;
}

void ModuleMovement::setTarget(Element*, float, float)
{
}

bool ModuleMovement::getBehaviourFlag()
{
    return false;
}

Element* ModuleMovement::getBehaviourObject()
{
    return nullptr;
}

void ModuleMovement::setCommand(float, float)
{
}
