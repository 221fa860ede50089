/*
 * Builds the figure, globe and prompters, then runs two phases of its own, the black start and the
 * typed texts, before handing over to the base class. animate() turns and sinks the figure on its
 * own track and moves the text offsets against it. The arcade flag is read once in the constructor
 * and decides both the extra prompters and the state that follows, so a later change in the
 * session has no effect here.
 */
#include "Game/States/FrontEnd/PrologueStateSceneHandler.h"

#include "Game/Presentation/TextColour.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"

#include <algorithm>

namespace
{
constexpr int selectionState = 38;
const Ogre::Vector3 mainOffset(0.0f, -1.0f, 0.0f);
const Ogre::Vector3 hintOffset(0.0f, 0.7f, 0.0f);
const Ogre::Vector3 secondOffset(0.0f, 0.5f, 0.0f);
}

PrologueStateSceneHandler::PrologueStateSceneHandler()
    : DemoEndStateSceneHandler(
          Settings{"Prologue", ScreenConstants::PrologueFlashMaterial, 3.0f, {132, 133, 134, 135, 136}})
{
    SessionManager* session = Singleton<SessionManager>::instance;
    // True only with a session, which is why the arcade branch below uses the pointer without
    // testing it again.
    arcade = session && session->arcadeFlag;
    mainModel = keep(new ModelObject("eidolonstandalone.mesh", Ogre::Vector3(2.0f), nullptr,
                                     Ogre::Vector3(0.0f, 1.0f, depth - 4.0f), Ogre::Quaternion::IDENTITY));
    mainModel->setAlpha(0.0f);
    globe = keep(new ModelObject("hudglobe.mesh", Ogre::Vector3(2.0f), nullptr, Ogre::Vector3(0.0f, 0.0f, -5.0f),
                                 Ogre::Quaternion::IDENTITY));
    globe->setRenderLayer(2, false);
    globe->setAlpha(0.0f);
    const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
    prompter = makePrompter(mainModel, mainOffset, 0.1f, readableTextColour(playerColour), black, true,
                            true);
    if (arcade)
    {
        // A negative start area is raised to 0 before the cast; as a size_t, -1 would become a
        // huge index.
        const Ogre::ColourValue areaColour = session->getAreaColour(static_cast<size_t>(std::max(0, session->startArea)));
        hint = makePrompter(mainModel, hintOffset, 0.075f, areaColour, black, false, false);
        second = makePrompter(mainModel, secondOffset, 0.075f, areaColour, black, false, false);
        showHint();
        if (second)
            second->setText(0.05f, 10.0f, ScreenSteps::gameText(secondText, " "), true, 0.5f);
    }
    finishSetUp();
    const Game* game = Singleton<Game>::instance;
    // Arriving from state 38 leaves the music as it is, so it is not started over.
    if (!game || game->previousStateId != selectionState)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(0, true);
}

void PrologueStateSceneHandler::showHint()
{
    if (hint)
        hint->setText(0.0f, 0.0f, ScreenSteps::gameText(hintText, " "), true, 1.0f);
}

bool PrologueStateSceneHandler::isSkipRequested() const
{
    return ScreenSteps::isSkipActionPressed();
}

void PrologueStateSceneHandler::shiftModels(const Ogre::Vector3& shift)
{
    // The prompters hang on mainModel and follow it, so they need no shift.
    mainModel->translate(shift);
    globe->translate(shift);
}

void PrologueStateSceneHandler::animate(float seconds)
{
    if (mainModel->getAlpha() <= 0.0f)
        return;
    // One small step drives everything: the figure sinks 0.08 units a second and the globe turns
    // the other way at a third of the figure's rate. After ten seconds risen is 0.8, and the main
    // text's offset has gone from -1.0 to -0.2.
    const float b = 0.08f * seconds;
    mainModel->yaw(1.5f * b);
    mainModel->translate(Ogre::Vector3(0.0f, -b, 0.0f));
    globe->yaw(-0.5f * b);
    // The texts rise as fast as their owner sinks, so they stay where they are.
    risen += b;
    const Ogre::Vector3 rise(0.0f, risen, 0.0f);
    if (prompter)
        prompter->setTextOffset(mainOffset + rise);
    if (hint)
        hint->setTextOffset(hintOffset + rise);
    if (second)
        second->setTextOffset(secondOffset + rise);
}

void PrologueStateSceneHandler::phaseStep()
{
    switch (phase)
    {
    case 1:
        waitForStart();
        break;
    case 2:
        showTexts();
        break;
    default:
        DemoEndStateSceneHandler::phaseStep();
        break;
    }
}

void PrologueStateSceneHandler::waitForStart()
{
    if (secondsInPhase() < 2.0f || !ScreenSteps::effectsIdle())
        return;
    mainModel->setAlpha(1.0f);
    globe->setAlpha(1.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 1.5f);
    stampPhase();
    setPhase(2);
}

void PrologueStateSceneHandler::showTexts()
{
    if (hint)
    {
        hint->update();
        // Setting the hint again whenever its prompter falls idle keeps it standing for as long as
        // the texts last.
        if (hint->isIdle())
            showHint();
    }
    if (second)
        second->update();
    // The two arcade prompters are updated above this return, as they must run while the main
    // texts are still being typed.
    if (!typeNextText(1.0f))
        return;
    stampPhase();
    // Jumps straight from 2 to 6, a phase that phaseStep() passes to the base class.
    setPhase(6);
}
