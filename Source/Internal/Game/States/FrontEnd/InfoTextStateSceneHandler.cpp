/*
 * Shows a page of text in front of turning sky shells and moves on by itself or on request. The
 * constructor builds everything and sets the phase to Entering; update then runs one step per
 * render step according to the phase, from fade-in through showing, fade-out and waiting to the
 * state request. Showing has no step of its own, since handleInput ends it. The stamp taken when
 * the fade-in completes is what the time-out is measured from.
 */
#include "Game/States/FrontEnd/InfoTextStateSceneHandler.h"

#include "Game/Presentation/TextColour.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/ScreenText.h"
#include "GameEngine/Scene/TextPair.h"

#include <string>

namespace
{
enum Phase
{
    Entering = 0,
    Showing = 1,
    Leaving = 2,
    Waiting = 3,
    Requesting = 4
};

// At normal game speed a full 24 s page turns each shell by 0.96 radians, about 55 degrees.
constexpr float skyTurn = 0.04f; // radians per second of game time
constexpr int promptTextId = 128;
}

// "MODULE OF SPACE" over "THANKS, PILOTS!", last character first.
const char* const InfoTextStateSceneHandler::storedTitle = "!STOLIP ,SKNAHT\nECAPS FO ELUDOM";

InfoTextStateSceneHandler::InfoTextStateSceneHandler()
{
    phase = -1;
    stamp = 0;
    ShowcaseScene::prepareDarkScene("StaffStateSceneHandler");

    // The three shells share centre and size and are told apart by mesh number, 0 to 2. Their low
    // alpha lets them show through one another.
    for (size_t index = 0; index < skies.size(); ++index)
    {
        skies[index] = new ModelObject("ouranos" + std::to_string(index) + ".mesh", Ogre::Vector3(3.0f), nullptr,
                                       Ogre::Vector3(0.0f, 0.0f, -5.0f), Ogre::Quaternion::IDENTITY);
        skies[index]->setRenderLayer(0, false);
        skies[index]->setAlpha(0.2f);
    }
    // Has no mesh and only serves as the common parent that the title, prompter and label hang
    // from.
    pivot = new ModelObject("", Ogre::Vector3(1.0f), nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);

    Ogre::UTFString title(storedTitle);
    // Must happen before the TextPair is built from the string. Both lines have 15 characters, so
    // the line break at index 15 stays where it is while the lines swap places.
    reverseWideRange(title.begin(), title.end());
    titleText = new TextPair(title, "Latin", "Glow", 0.4f, readableTextColour(Ogre::ColourValue::White),
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));
    titleText->attachTo(pivot);
    titleText->setOffset(Ogre::Vector3(0.0f, 2.0f, 0.0f));
    titleText->setTextAlignment(2, 1);

    const std::string font = ScreenSteps::gameFont();
    prompter = new Prompter(font, "Glow", pivot, Ogre::Vector3(0.0f, 0.6f, 0.0f), font == "MultiLanguage" ? 0.16f : 0.2f,
                            readableTextColour(ScreenSetUp::playerColour()),
                            Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), true, false);
    if (prompter->getFront())
        prompter->getFront()->setTextAlignment(2, 0);
    const Ogre::UTFString line =
        concatenateText(concatenateText(Ogre::UTFString("-"), ScreenSteps::gameText(promptTextId, "Hold on")),
                        Ogre::UTFString("\n\n\n"));
    prompter->setText(0.02f, 1.0f, line, true, 0.5f);
    // Shown once more, without typing, once the first showing has ended.
    prompter->queueText(0.02f, 1.0f, line, false);

    Ogre::UTFString label;
    buildEditionLabels(label);
    labelText = new TextPair(label, "Latin", "Glow", 0.14f, quietTextColour(Ogre::ColourValue::White),
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f));
    labelText->attachTo(pivot);
    labelText->setOffset(Ogre::Vector3(0.0f, 1.6f, 0.0f));
    labelText->setTextAlignment(2, 0);
    phase = Entering;
}

// The texts and the prompter hang from the pivot, so they go before it.
InfoTextStateSceneHandler::~InfoTextStateSceneHandler()
{
    ScreenParts::deleteText(titleText);
    ScreenParts::deleteText(labelText);
    delete prompter;
    delete pivot;
    for (ModelObject*& sky : skies)
    {
        delete sky;
        sky = nullptr;
    }
}

// Outside render steps nothing advances, neither the turning nor the phases. The middle shell
// turns against the other two, so the layers slide across each other.
void InfoTextStateSceneHandler::update()
{
    if (!ShowcaseScene::renderStep())
        return;
    prompter->update();
    const float turn = ShowcaseScene::scaledRenderSeconds() * skyTurn;
    skies[0]->yaw(turn);
    skies[1]->yaw(-turn);
    skies[2]->yaw(turn);
    switch (phase)
    {
    case Entering:
        enter();
        break;
    case Leaving:
        leave();
        break;
    case Waiting:
        waitStep();
        break;
    case Requesting:
        requestNext();
        break;
    default:
        break;
    }
}

// The phase has to be tested before the skip query: stamp is still 0 during the fade-in, so the
// time-out could seem to have passed already. An accept press in any other phase is ignored.
void InfoTextStateSceneHandler::handleInput()
{
    if (!isInputLocked() && phase == Showing && isSkipRequested())
        phase = Leaving;
}

bool InfoTextStateSceneHandler::isSkipRequested() const
{
    return ShowcaseScene::realMs() - stamp > pageMs || ScreenSteps::isActionPressed(10);
}

void InfoTextStateSceneHandler::onBack()
{
    ScreenSteps::requestState(backState);
}

// The 24 s start once the fade-in reports completion, not when the screen is built.
void InfoTextStateSceneHandler::enter()
{
    if (enterWithFade(0.5f, Showing))
        stamp = ShowcaseScene::realMs();
}

// Runs once, because it moves the phase on itself; sound and fade are therefore not repeated.
void InfoTextStateSceneHandler::leave()
{
    playLeaveSound();
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    phase = Waiting;
}

// From here stamp holds the base class's frame stamp and no longer the time the page was entered.
void InfoTextStateSceneHandler::waitStep()
{
    if (waitForEffects(Requesting))
        stamp = frameStamp;
}

void InfoTextStateSceneHandler::requestNext()
{
    if (!frameHandedOver())
        return;
    // The phase stays at Requesting, so this step repeats on later render steps. Comparing with
    // the state already requested keeps the log to one line, while the request itself is simply
    // made again.
    if (Singleton<Game>::instance && Singleton<Game>::instance->requestedStateId != nextState)
        logLine("Timed text: state " + std::to_string(nextState) + " follows", 2);
    ScreenSteps::requestState(nextState);
}
