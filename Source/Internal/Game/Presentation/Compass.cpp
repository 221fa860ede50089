#include "Game/Presentation/Compass.h"

#include "Game/ShellLog.h"

Compass::Compass(Element* compassOwner, const Ogre::ColourValue& compassColour)
    : owner(compassOwner), colour(compassColour)
{
    logShellCall("Compass", "created for " + describe(static_cast<const void*>(owner)) + " in " + describe(colour));
}

void Compass::reset()
{
    ticker.clear();
    logShellCall("Compass", "reset()");
}
