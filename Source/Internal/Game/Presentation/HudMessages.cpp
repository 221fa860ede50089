#include "Game/Presentation/HudMessages.h"

#include "Game/Presentation/EventPresenter.h"
#include "Game/Presentation/HudManager.h"
#include "Game/Presentation/HudPlacement.h"
#include "Game/Presentation/HudPrompters.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GameLanguage.h"

#include <OgreVector.h>

namespace
{
// The message area keeps a text for its display and fade time; the pieces count that time
// themselves (a HUD without a scene has no prompter to ask), and also take the area as idle once
// its prompter shows nothing.
uint32_t busyUntil = 0;
}

namespace HudMessages
{
bool isIdle()
{
    const HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return false;
    if (static_cast<int32_t>(HudPlacement::gameNow() - busyUntil) >= 0)
        return true;
    const Prompter* prompter = hud->getMessagePrompter();
    return prompter && HudPrompters::isIdle(prompter);
}

void hide()
{
    if (HudManager* hud = Singleton<HudManager>::instance)
        hud->hideMessage();
    busyUntil = HudPlacement::gameNow();
}

void show(float characterHeight, const Ogre::UTFString& message, float displaySeconds, float fadeSeconds)
{
    HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return;
    hud->showMessage(1.0f, Ogre::Vector3(0.0f, 0.0f, 3.0f), Ogre::Vector3(0.0f, 0.0f, 2.5f), characterHeight, message,
                     0.0f, displaySeconds, fadeSeconds);
    busyUntil = HudPlacement::gameNow() + static_cast<uint32_t>((displaySeconds + fadeSeconds) * 1000.0f) + 1;
}

Ogre::UTFString text(int id)
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    return language ? language->getText(id) : Ogre::UTFString();
}

bool presenterIdle()
{
    const EventPresenter* presenter = Singleton<EventPresenter>::instance;
    return !presenter || presenter->isIdle();
}
}
