#pragma once
// The one colour that tints the scene's directional lights, set by the area entry and the modes
// and read by the HUD pieces. Shell until the in-game presentation: it keeps the colour and logs
// each change.

#include <OgreColourValue.h>

class SharedColour
{
public:
    SharedColour() = default;

    // Stores the colour (the lights follow it once the presentation stands).
    void applyToLights(const Ogre::ColourValue& colour);

    Ogre::ColourValue colour = Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f);
};

// Turns the scene's sun light towards the players (per pass; nothing until the presentation
// stands).
void updateSunLightDirection();
