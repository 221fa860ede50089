/*
 * Shows the closing text and then ends the program, driven by a phase number. The constructor
 * builds the scene and sets phase 0; update() then calls enter() until it gets through to phase 1,
 * where the text stands. handleInput() ends that phase on time or on the skip action by setting 2,
 * for which update() calls leave() to start the fade. Phase 3 waits for the fade, and phase 4
 * requests the quit state.
 */
#include "Game/States/FrontEnd/StaffStateSceneHandler.h"

#include "Game/Presentation/TextColour.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Scene/ScreenText.h"
#include "GameEngine/Scene/TextPair.h"

#include <string>

namespace
{
// Kept with their characters in reverse order, turned around where they are shown.
const char* const storedTitle = "werC thgilF divroC";
// The order of the lines is reversed along with the letters, so the end of this string becomes the
// first line shown, "Design, code and pictures".
const char* const storedBody = "gniyalp rof uoy knahT\n\nsrotareneg nwo ruo yb edam\nsdnuos dna cisuM\n\n"
                               "werC thgilF divroC eht\nserutcip dna edoc ,ngiseD";

uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the time stays 0, so the elapsed time never grows and only the skip action
    // ends the screen.
    return clock ? clock->realMs : 0;
}
}

Ogre::UTFString StaffStateSceneHandler::titleText()
{
    Ogre::UTFString text(storedTitle);
    reverseWideRange(text.begin(), text.end());
    return text;
}

Ogre::UTFString StaffStateSceneHandler::bodyText()
{
    Ogre::UTFString text(storedBody);
    reverseWideText(text);
    return text;
}

StaffStateSceneHandler::StaffStateSceneHandler()
{
    inputLocked = false;
    phase = MenuPhase::Constructing;
    mark = 0;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics)
    {
        if (Scene* scene = graphics->getCurrentScene())
            scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
        if (graphics->materialColourManager)
            graphics->materialColourManager->createColourTexture(ScreenConstants::WhiteFlashMaterial,
                                                                 Ogre::ColourValue::White, 0.0f);
        if (graphics->screenEffects)
            graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, ScreenConstants::WhiteFlashMaterial);
    }
    ScreenSetUp::addBareRig("StaffStateSceneHandler", Ogre::Vector3(0.0f, 0.0f, -5.0f));
    ScreenSetUp::tintAltarLight();
    const char* const shellMeshes[3] = {"ouranos0.mesh", "ouranos1.mesh", "ouranos2.mesh"};
    for (size_t index = 0; index < shells.size(); ++index)
    {
        shells[index] = new ModelObject(shellMeshes[index], Ogre::Vector3(3.0f), nullptr,
                                        Ogre::Vector3(0.0f, 0.0f, -5.0f), Ogre::Quaternion::IDENTITY);
        shells[index]->setRenderLayer(0, false);
        shells[index]->setAlpha(0.2f);
    }
    // The anchor has no mesh name; it is there to carry the three texts, whose offsets place them
    // around it.
    anchor = new ModelObject("", Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    anchor->setRenderLayer(8, false);

    // Texts need the window's fonts.
    if (graphics)
    {
        const Ogre::ColourValue colour = readableTextColour(ScreenSetUp::playerColour());
        const Ogre::ColourValue none(0.0f, 0.0f, 0.0f, 0.0f);
        Ogre::UTFString labels;
        buildEditionLabels(labels);
        const struct
        {
            Ogre::UTFString text;
            float height;
            Ogre::Vector3 offset;
            int vertical;
        } lines[3] = {{titleText(), 0.8f, Ogre::Vector3(0.0f, 2.0f, 0.0f), 1},
                      {bodyText(), 0.4f, Ogre::Vector3::ZERO, 2},
                      {labels, 0.2f, Ogre::Vector3(0.0f, -2.0f, 0.0f), 0}};
        for (size_t index = 0; index < texts.size(); ++index)
        {
            texts[index] = new TextPair(lines[index].text, "Latin", "Glow", lines[index].height, colour, none);
            texts[index]->attachTo(anchor);
            texts[index]->setOffset(lines[index].offset);
            texts[index]->setTextAlignment(2, lines[index].vertical);
        }
    }
    // Set last, so that update() starts the phases only once the scene is built.
    phase = 0;
}

StaffStateSceneHandler::~StaffStateSceneHandler()
{
    // The texts are attached to the anchor, so both halves of each pair are detached and the pair
    // deleted before the anchor goes. Entries stay null when there was no graphics manager.
    for (TextPair*& pair : texts)
    {
        if (!pair)
            continue;
        for (MovableText* text : {pair->main, pair->second})
            if (text && text->isAttached())
                text->detachFromParent();
        delete pair;
        pair = nullptr;
    }
    delete anchor;
    for (ModelObject*& shell : shells)
    {
        delete shell;
        shell = nullptr;
    }
}

void StaffStateSceneHandler::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // This skips the phases below as well as the turning, so the screen advances only on render
    // steps.
    if (clock && !clock->renderStep)
        return;
    // The shells stand still while the time scale is 0.
    const float turn = clock ? 0.04f * clock->renderStepSeconds * clock->timeScale : 0.0f;
    // The first shell turns against the other two, which share its centre.
    for (size_t index = 0; index < shells.size(); ++index)
        if (shells[index])
            shells[index]->yaw(index == 0 ? turn : -turn);
    switch (phase)
    {
    case 0:
        enter();
        break;
    case 2:
        leave();
        break;
    case 3:
        // leave() has queued the fade by now; the program may end only after it has played out.
        if (ScreenSteps::effectsIdle())
        {
            mark = ScreenSteps::lastFrameTime();
            frameStamp = mark;
            phase = 4;
        }
        break;
    case 4:
        if (frameHandedOver())
            ScreenSteps::requestState(GameState::quit);
        break;
    default:
        break;
    }
}

void StaffStateSceneHandler::enter()
{
    // Phase 0 is kept while earlier effects still run, so update() tries again on its next render
    // step.
    if (!ScreenSteps::effectsIdle())
        return;
    ScreenSteps::playSound(80);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
    // Taken here rather than in the constructor, so the wait for earlier effects does not use up
    // the 16 s.
    mark = realNow();
    phase = 1;
    logLine("Staff roll: shown", 2);
}

bool StaffStateSceneHandler::isFinished() const
{
    // The unsigned difference stays right when the millisecond counter wraps: a mark of 4294967000
    // and a time of 704 give 1000 ms. The result has meaning only in phase 1, because mark is set
    // on entering it and is reused for a frame time in phase 3.
    return static_cast<float>(realNow() - mark) * 0.001f > showSeconds || ScreenSteps::isSkipActionPressed();
}

void StaffStateSceneHandler::handleInput()
{
    if (!isInputLocked() && phase == 1 && isFinished())
    {
        // Only the phase changes here; the sound and the fade start when update() next reaches
        // leave().
        phase = 2;
        // isFinished() does not tell which condition ended the screen, so the action is asked
        // again; running out of time logs nothing here.
        if (ScreenSteps::isSkipActionPressed())
            logLine("Staff roll: skipped", 2);
    }
}

void StaffStateSceneHandler::leave()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
    ScreenSteps::playSound(70);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    // Moving on at once makes leave() run a single time, so the fade is not queued again.
    phase = 3;
    logLine("Staff roll: leaving", 2);
}
