#pragma once
// The in-game HUD. Shell until the in-game presentation: the texts and colours that the world
// asks it to show are logged and the last ones kept.

#include <OgreColourValue.h>
#include <OgreUTFString.h>

class HudManager
{
public:
    HudManager() = default;

    // A warning text shown for seconds with a fade; flashing makes the HUD's pieces flash.
    void showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing);
    // The colour buttons' text display and colour display.
    void showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text);

    Ogre::UTFString lastWarning;
    Ogre::UTFString lastColourText;
    Ogre::ColourValue lastColour = Ogre::ColourValue::White;
    int warningCount = 0;
};
