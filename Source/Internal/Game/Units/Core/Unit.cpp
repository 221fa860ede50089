#include "Game/Units/Core/Unit.h"

#include "Game/ShellLog.h"

void Unit::enterBlackHole(Element* hole)
{
    blackHole = hole;
    logShellCall("Unit", "drawn into a black hole");
}

void Unit::leaveBlackHole()
{
    blackHole = nullptr;
    logShellCall("Unit", "released by a black hole");
}

void Unit::enterPlanetField(Element* planet)
{
    if (planetField)
        return;
    planetField = planet;
    logShellCall("Unit", "entered a planet's atmosphere");
}

void Unit::leavePlanetField()
{
    if (!planetField)
        return;
    planetField = nullptr;
    logShellCall("Unit", "left a planet's atmosphere");
}
