/*
 * Drives a full-screen logo from start to state change as two phases over the shared effect queue.
 * The constructor queues the logo, the fade-in and any music; update() waits for the time or a
 * skip, queues the way out, and asks for the next state once the queue has drained. handleInput()
 * only records the skip, and update() decides when it counts. The three subclasses differ only in
 * their constructor arguments.
 */
#include "Game/States/FrontEnd/LogoSplashStateSceneHandler.h"

#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <string>

namespace
{
// Without a clock both readings are 0, so the elapsed time stays 0 and only a skip can end the
// display.
uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}
}

LogoSplashStateSceneHandler::LogoSplashStateSceneHandler(const char* rigName, int showKind, int hide, int music,
                                                         int next)
    : hideKind(hide), nextState(next)
{
    inputLocked = false;
    startTime = realNow();
    skip = false;
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (Scene* scene = graphics->getCurrentScene())
            scene->addCameraRig(rigName, 1);
    // The zero-length show effect goes ahead of the fade, so the logo is already in place when the
    // black lifts.
    ScreenSteps::queueEffect(showKind, 0.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
    if (music >= 0)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(music, false);
    phase = 0;
    logLine(std::string("Logo splash ") + rigName + ": shown, state " + std::to_string(nextState) + " follows", 2);
}

bool LogoSplashStateSceneHandler::isSkipRequested() const
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session && session->attractLoop && ScreenSteps::isSkipActionPressed();
}

void LogoSplashStateSceneHandler::handleInput()
{
    if (!isInputLocked() && phase == 0 && isSkipRequested())
        skip = true;
}

void LogoSplashStateSceneHandler::update()
{
    if (phase == 0)
    {
        // The unsigned difference survives a wrap of the counter: start 4294967000 and now 704
        // give 1000 ms, 1.0 s.
        const float seconds = static_cast<float>(realNow() - startTime) * 0.001f;
        // A skip at 0.2 s still waits for the queue, so the fade-in runs to its end first.
        if ((seconds < showSeconds && !skip) || !ScreenSteps::effectsIdle())
            return;
        ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 1.0f);
        // Queued behind the fade, so the logo goes away only under black.
        ScreenSteps::queueEffect(hideKind, 0.0f);
        phase = 1;
    }
    else if (phase == 1 && ScreenSteps::effectsIdle())
        ScreenSteps::requestState(nextState);
}

DravikStateSceneHandler::DravikStateSceneHandler()
    : LogoSplashStateSceneHandler("DravikStateSceneHandler", ScreenEffects::ShowLogo0, ScreenEffects::HideLogo0, 12, 4)
{
}

TechStateSceneHandler::TechStateSceneHandler()
    : LogoSplashStateSceneHandler("TechStateSceneHandler", ScreenEffects::ShowLogo1, ScreenEffects::HideLogo1, -1, 5)
{
}

PartnerStateSceneHandler::PartnerStateSceneHandler()
    : LogoSplashStateSceneHandler("PartnerStateSceneHandler", ScreenEffects::ShowLogo2, ScreenEffects::HideLogo2, -1,
                                  5)
{
}
