#include "Game/Presentation/HudManager.h"

#include "Game/ShellLog.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
// The text on one log line (line breaks shown as "|").
std::string oneLine(const Ogre::UTFString& text)
{
    std::string line = text.asUTF8();
    std::replace(line.begin(), line.end(), '\n', '|');
    return line;
}
}

void HudManager::showMessage(float duration, const Ogre::Vector3&, const Ogre::Vector3&, float, const Ogre::UTFString& text,
                             float, float, float)
{
    message = text;
    messageShown = true;
    logShellCall("HUD", "showMessage(" + std::to_string(duration) + ", \"" + oneLine(text) + "\")");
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
    logShellCall("HUD", "addNotification(\"" + oneLine(text) + "\")");
}

void HudManager::showWarning(const Ogre::UTFString& text, float seconds, float fadeSeconds, bool flashing)
{
    lastWarning = text;
    ++warningCount;
    std::ostringstream call;
    call << "showWarning(\"" << oneLine(text) << "\", " << seconds << ", " << fadeSeconds << ", "
         << (flashing ? "flashing" : "steady") << ")";
    logShellCall("HUD", call.str());
}

void HudManager::appendTicker(const Ogre::UTFString& text)
{
    if (ticker.size() >= tickerCapacity)
        return;
    ticker.push_back(text);
    logShellCall("HUD", "ticker \"" + oneLine(text) + "\"");
}

void HudManager::setSpiritState(int state)
{
    spiritState = state;
    ++spiritStateChanges;
    logShellCall("HUD", "spirit model state " + std::to_string(state));
}

void HudManager::showColour(const Ogre::ColourValue& colour, const Ogre::UTFString& text)
{
    lastColour = colour;
    lastColourText = text;
    logShellCall("HUD", "showColour(" + describe(colour) + ", \"" + oneLine(text) + "\")");
}

void HudManager::addScorePopup(const ScorePopup& popup)
{
    lastScorePopup = popup;
    ++scorePopupCount;
}

void HudManager::queueMessageText(const Ogre::UTFString& text, float, float, bool)
{
    ++queuedMessageCount;
    logShellCall("HUD", "queueMessageText(\"" + oneLine(text) + "\")");
}

void HudManager::setPrompterText(int prompter, const Ogre::UTFString& text, float secondsPerCharacter,
                                 float displayTime, bool animated, float fadeTime)
{
    if (prompter < 0 || prompter > secondPrompter)
        return;
    PrompterText& shown = prompterTexts[prompter];
    shown.text = text;
    shown.secondsPerCharacter = secondsPerCharacter;
    shown.displayTime = displayTime;
    shown.animated = animated;
    shown.fadeTime = fadeTime;
    ++shown.count;
    logShellCall("HUD", "setPrompterText(" + std::to_string(prompter) + ", \"" + oneLine(text) + "\", " +
                            std::to_string(displayTime) + " s)");
}

void HudManager::setPrompterCharacterHeight(int prompter, float height, float spacedHeight)
{
    if (prompter < 0 || prompter > secondPrompter)
        return;
    prompterTexts[prompter].characterHeight = height;
    prompterTexts[prompter].spacedCharacterHeight = spacedHeight;
}

void HudManager::setMessageEmphasis(const float (&values)[8], uint32_t stamp)
{
    std::copy(std::begin(values), std::end(values), std::begin(messageEmphasis));
    messageEmphasisTime = stamp;
}
