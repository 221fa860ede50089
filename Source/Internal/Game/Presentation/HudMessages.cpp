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
// A HUD without a scene has no message prompter to ask: there the pieces count a shown text's
// display and fade time themselves.
uint32_t busyUntil = 0;
}

namespace HudMessages
{
bool isIdle()
{
    const HudManager* hud = Singleton<HudManager>::instance;
    if (!hud)
        return false;
    // Idle means the message prompter shows and holds nothing, whoever gave it its text: a
    // message of the event presenter or a level item is not replaced by a cockpit warning.
    if (const Prompter* prompter = hud->getMessagePrompter())
        return HudPrompters::isIdle(prompter);
    return static_cast<int32_t>(HudPlacement::gameNow() - busyUntil) >= 0;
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
