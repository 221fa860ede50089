#include "Game/Units/Modules/ModuleWeaponry.h"

#include "Game/ShellLog.h"

float ModuleWeaponry::getSecondsSinceLastShot()
{
    log("getSecondsSinceLastShot() -> 0");
    return 0.0f;
}

Element* ModuleWeaponry::getTarget()
{
    log("getTarget() -> null");
    return nullptr;
}

void ModuleWeaponry::setTarget(Element* target)
{
    log("setTarget(" + describe(target) + ")");
}

float ModuleWeaponry::getHoverDistance()
{
    log("getHoverDistance() -> 0");
    return 0.0f;
}
