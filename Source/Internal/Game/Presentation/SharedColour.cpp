#include "Game/Presentation/SharedColour.h"

#include "Game/ShellLog.h"

void SharedColour::applyToLights(const Ogre::ColourValue& value)
{
    colour = value;
    logShellCall("SharedColour", "applyToLights(" + describe(value) + ")");
}

void updateSunLightDirection()
{
}
