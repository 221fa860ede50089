/*
 * Steps the screen's phases: the entrance, the leave, the wait and the request are driven by
 * update(), while handleInput() alone ends Running.
 */
#include "Game/States/FrontEnd/PictureScreen.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"

PictureScreen::PictureScreen(const char* material, bool flashAtOnce) : material(material), flashAtOnce(flashAtOnce)
{
}

void PictureScreen::update()
{
    // Without a clock, every call counts as a render step.
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    switch (phase)
    {
    case MenuPhase::Entering:
        if (showPicture(material))
            onPictureShown();
        break;
    case MenuPhase::Leaving:
        leaveWithFlash(flashAtOnce);
        break;
    case MenuPhase::Waiting:
        waitForEffects();
        break;
    case MenuPhase::Requesting:
        requestNextState();
        break;
    // Running has no step of its own; the picture simply stands until isLetGo() says otherwise.
    default:
        break;
    }
}

void PictureScreen::handleInput()
{
    if (!isInputLocked() && phase == MenuPhase::Running && isLetGo())
        phase = MenuPhase::Leaving;
}
