#include "Game/Units/Modules/ModuleMovement.h"

#include "Game/LogText.h"
#include "GameEngine/Foundation/GameClock.h"

void ModuleMovement::reset()
{
    Module::reset();
    lastActiveTime = GameClock::currentGameMs();
}

Element* ModuleMovement::getTarget()
{
    log("getTarget() -> null");
    return nullptr;
}

void ModuleMovement::setTarget(Element* target, float a, float b)
{
    log("setTarget(" + describe(target) + ", " + std::to_string(a) + ", " + std::to_string(b) + ")");
}

bool ModuleMovement::getBehaviourFlag()
{
    log("getBehaviourFlag() -> false");
    return false;
}

Element* ModuleMovement::getBehaviourObject()
{
    log("getBehaviourObject() -> null");
    return nullptr;
}

void ModuleMovement::setCommand(float a, float b)
{
    log("setCommand(" + std::to_string(a) + ", " + std::to_string(b) + ")");
}
