#include "Game/Units/Modules/ModuleReactors.h"

void ModuleReactors::setStopped(bool stopped)
{
    log("setStopped(" + std::to_string(stopped) + ")");
}

void ModuleReactors::setExtraSpeed(float speed)
{
    log("setExtraSpeed(" + std::to_string(speed) + ")");
}
