#include "Game/Presentation/HudManager.h"

#include "Game/ShellLog.h"

#include <sstream>

void HudManager::showMessage(float duration, const Ogre::Vector3&, const Ogre::Vector3&, float, const Ogre::UTFString& text,
                             float, float, float)
{
    message = text;
    messageShown = true;
    logShellCall("HUD", "showMessage(" + std::to_string(duration) + ", \"" + text.asUTF8() + "\")");
}

void HudManager::hideMessage()
{
    messageShown = false;
    logShellCall("HUD", "hideMessage()");
}

void HudManager::addNotification(const Ogre::UTFString& text, bool onlyWhenEmpty)
{
    if (onlyWhenEmpty && !notifications.empty())
        return;
    notifications.push_back(text);
    logShellCall("HUD", "addNotification(\"" + text.asUTF8() + "\")");
}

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
