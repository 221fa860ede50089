#include "Game/Presentation/HudManager.h"

#include "Game/ShellLog.h"

#include <sstream>

void HudManager::showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing)
{
    lastWarning = text;
    ++warningCount;
    std::ostringstream call;
    call << "showWarning(\"" << text.asUTF8() << "\", " << seconds << ", " << fadeSeconds << ", "
         << (flashing ? "flashing" : "steady") << ")";
    logShellCall("HUD", call.str());
}

void HudManager::showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text)
{
    lastColour = colour;
    lastColourText = text;
    logShellCall("HUD", "showColour(" + describe(colour) + ", \"" + text.asUTF8() + "\")");
}
