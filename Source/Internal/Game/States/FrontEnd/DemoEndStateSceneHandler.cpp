/*
 * Runs a closing screen in which a faint, slowly turning model stands among falling flakes while a
 * queue of texts is typed, after which the picture fades and the next state is requested. The
 * Settings constructor prepares what depends on the camera and the texts; buildFlakeScene() then
 * makes the objects and finishSetUp() starts the phases. On each render step update() moves the
 * scene before phaseStep() advances the phase, and a skip in handleInput() jumps straight to the
 * fade. Models and prompters go through keep() and keepPrompter(), whose lists leaveScene() uses
 * to delete them.
 */
#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Presentation/TextColour.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Players/PlayerManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreCamera.h>

#include <algorithm>
#include <string>

namespace
{
constexpr const char* rigName = "ColourStateSceneHandler";
constexpr int flakeCount = 20;
// Seconds per typed character, seconds on screen and fade of every typed text.
constexpr float typingSeconds = 0.05f;
constexpr float shownSeconds = 3.0f;
constexpr float textFadeSeconds = 0.5f;

Ogre::ColourValue scaled(const Ogre::ColourValue& colour, float brightness)
{
    return ScreenSetUp::scaledColour(colour, brightness);
}

RandomGenerator& rng()
{
    return RandomGenerator::shared();
}
}

// Wider windows bring the scene closer: 1280 gives about 1.33, 1920 gives 1, and 3840 gives 0,
// where the near clip distance takes over. The near clip wins whenever it is the larger, even
// above 2.
float DemoEndStateSceneHandler::frontDepth(int horizontalResolution, float nearClip)
{
    const float depth = 2.0f - static_cast<float>(horizontalResolution) / 1920.0f;
    if (nearClip > depth)
        return nearClip;
    return std::min(depth, 2.0f);
}

// The delegated constructor has to finish first, because buildFlakeScene() uses the depth, colour
// and settings it fills in.
DemoEndStateSceneHandler::DemoEndStateSceneHandler()
    : DemoEndStateSceneHandler(Settings{"Demo end", ScreenConstants::DemoEndFlashMaterial, 3.0f, {186, 187, 188}})
{
    buildFlakeScene();
}

void DemoEndStateSceneHandler::buildFlakeScene()
{
    // The order counts: the prompter hangs on mainModel, so the model is made first, and
    // finishSetUp() comes after both because it hides the models made so far and starts phase 0.
    buildFiguresAndFlakes("grays.mesh");
    prompter = makePrompter(mainModel, Ogre::Vector3(0.0f, -0.5f, 0.0f), 0.1f, readableTextColour(playerColour),
                            Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), true, true);
    finishSetUp();
    ScreenSteps::playSound(skipSound);
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, true);
}

DemoEndStateSceneHandler::DemoEndStateSceneHandler(const Settings& chosen)
    : settings(chosen), fadeOutSeconds(chosen.fadeOutSeconds)
{
    // Holds until finishSetUp() sets phase 0, after the scene is complete.
    phase = MenuPhase::Constructing;
    playerColour = ScreenSetUp::playerColour();
    ScreenSetUp::tintAltarLight();
    rig = ScreenSetUp::addBareRig(rigName, Ogre::Vector3(0.0f, 0.0f, -5.0f));
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    for (const int id : settings.textIds)
        texts.push_back(ScreenSteps::gameText(id, " "));

    // Stays 0 when any link to the camera is missing; frontDepth() then goes by the resolution
    // alone.
    float nearClip = 0.0f;
    if (scene)
        if (CameraRig* first = scene->getFirstCameraRig())
            if (first->mount && first->mount->camera)
                nearClip = first->mount->camera->getNearClipDistance();
    // Without a graphics manager the width counts as 1920, which gives a depth of 1.
    depth = frontDepth(graphics ? graphics->settings.resolutionX : 1920, nearClip);
}

DemoEndStateSceneHandler::~DemoEndStateSceneHandler()
{
    leaveScene();
}

// Destroys just the managers this screen created, in the reverse of their creation order. The
// flags and lists are emptied as it goes, so a second call finds nothing to delete.
void DemoEndStateSceneHandler::leaveScene()
{
    if (ownsBackdrop && Singleton<AltarBackdrop>::instance)
        Singleton<AltarBackdrop>::destroy();
    if (ownsUnits && Singleton<UnitManager>::instance)
        Singleton<UnitManager>::destroy();
    if (ownsPlayers && Singleton<PlayerManager>::instance)
        Singleton<PlayerManager>::destroy();
    ownsBackdrop = ownsUnits = ownsPlayers = false;
    // Prompters hang on models, so they are deleted before them.
    for (auto it = prompters.rbegin(); it != prompters.rend(); ++it)
        delete *it;
    prompters.clear();
    prompter = nullptr;
    // Last made first: children go before their parents.
    for (auto it = models.rbegin(); it != models.rend(); ++it)
        delete *it;
    models.clear();
    // The flakes were deleted through models above; this list merely points at them.
    flakes.clear();
    mainModel = nullptr;
}

ModelObject* DemoEndStateSceneHandler::keep(ModelObject* model)
{
    // Takes ownership. A parent has to be registered before its children, since leaveScene()
    // deletes from the back.
    models.push_back(model);
    return model;
}

Prompter* DemoEndStateSceneHandler::keepPrompter(Prompter* newPrompter)
{
    // A null prompter is passed through without being registered.
    if (newPrompter)
        prompters.push_back(newPrompter);
    return newPrompter;
}

void DemoEndStateSceneHandler::buildFiguresAndFlakes(const char* mainMesh)
{
    // Needs depth to be set: at a width of 1920 the depth is 1, so the model stands at z = -3, two
    // units in front of the rig's z of -5.
    mainModel = keep(new ModelObject(mainMesh, Ogre::Vector3::UNIT_SCALE, nullptr,
                                     Ogre::Vector3(0.0f, 0.2f, depth - 4.0f), Ogre::Quaternion::IDENTITY));
    for (int index = 0; index < flakeCount; ++index)
    {
        // Each random number is drawn in a statement of its own, which fixes the order of the
        // draws; inside one argument list the language would leave it open.
        const float r1 = rng().uniform(0.0f, 1.0f);
        const float r2 = rng().uniform(0.0f, 1.0f);
        // Flakes start within 0.3 to either side of the model and 1 to 3 units above it, the same
        // band animateFlakes() uses when it brings one back.
        const Ogre::Vector3 at = mainModel->getWorldPosition() + Ogre::Vector3(0.6f * r1 - 0.3f, 1.0f + 2.0f * r2, 0.0f);
        // Each axis is sized on its own between 0.005 and 0.02, so the flakes differ in shape as
        // well as in size.
        const float sx = 0.005f + 0.015f * rng().uniform(0.0f, 1.0f);
        const float sy = 0.005f + 0.015f * rng().uniform(0.0f, 1.0f);
        const float sz = 0.005f + 0.015f * rng().uniform(0.0f, 1.0f);
        ModelObject* flake =
            keep(new ModelObject("flake.mesh", Ogre::Vector3(sx, sy, sz), nullptr, at, Ogre::Quaternion::IDENTITY));
        flake->setNodeOrientation(rng().randomOrientation());
        flakes.push_back(flake);
    }
}

Prompter* DemoEndStateSceneHandler::makePrompter(ModelObject* owner, const Ogre::Vector3& offset, float height,
                                                 const Ogre::ColourValue& colour, const Ogre::ColourValue& rimColour,
                                                 bool cursor, bool typingVoice)
{
    // Texts need the window's fonts: without a window the screen types nothing.
    if (!Singleton<GraphicsManager>::instance)
        return nullptr;
    Prompter* made = keepPrompter(
        new Prompter(ScreenSteps::gameFont(), "Glow", owner, offset, height, colour, rimColour, true, cursor));
    made->typingSound = typingVoice;
    return made;
}

void DemoEndStateSceneHandler::finishSetUp()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
    {
        // The managers of a live world; those another owner made are left to it.
        if (!Singleton<PlayerManager>::instance)
        {
            // The flag records that this screen made the manager, which is what lets leaveScene()
            // destroy it.
            Singleton<PlayerManager>::create();
            ownsPlayers = true;
        }
        if (!Singleton<UnitManager>::instance)
        {
            Singleton<UnitManager>::create();
            ownsUnits = true;
        }
        if (!Singleton<AltarBackdrop>::instance)
        {
            Singleton<AltarBackdrop>::create();
            ownsBackdrop = true;
        }
        Singleton<AltarBackdrop>::instance->update();

        if (Scene* scene = graphics->getCurrentScene())
            scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
        if (graphics->materialColourManager)
            graphics->materialColourManager->createColourTexture(settings.flashMaterial, scaled(playerColour, 1.0f),
                                                                 0.0f);
        if (graphics->screenEffects)
            graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, settings.flashMaterial);
    }
    // Everything stays invisible until waitAndFadeIn() shows it. animateFlakes() takes the main
    // model's zero alpha as its signal to do nothing.
    hideModels();
    phaseStart = gameNow();
    frameStamp = 0;
    setPhase(0);
}

void DemoEndStateSceneHandler::hideModels()
{
    for (ModelObject* model : models)
        model->setAlpha(0.0f);
}

// ---- Per pass.

uint32_t DemoEndStateSceneHandler::gameNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // With no clock the time stays at 0, so secondsInPhase() stays at 0 too and waitAndFadeIn()
    // does not get past its 0.2 s.
    return clock ? clock->gameMs : 0;
}

bool DemoEndStateSceneHandler::isRenderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock every pass counts as a render step.
    return !clock || clock->renderStep;
}

void DemoEndStateSceneHandler::fixedUpdate()
{
    if (PlayerManager* players = Singleton<PlayerManager>::instance)
        players->update();
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->update();
}

void DemoEndStateSceneHandler::update()
{
    const bool renderStep = isRenderStep();
    if (renderStep)
    {
        // Comes first, so that the animation and the managers below work in the shifted
        // coordinates.
        shiftOrigin();
        const GameClock* clock = Singleton<GameClock>::instance;
        animate(clock ? clock->renderStepSeconds : 0.0f);
    }
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
        backdrop->update();
    if (PlayerManager* players = Singleton<PlayerManager>::instance)
        players->updateFrame();
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->updateFrame();
    // Runs last, so a phase change takes effect on the scene from the next pass.
    if (renderStep)
        phaseStep();
}

void DemoEndStateSceneHandler::handleInput()
{
    // While the game's back fade runs the input is locked: a skip then would start a second
    // fade and a second next state that race the back's.
    if (isInputLocked() || phase < 2 || phase > 5 || !isSkipRequested())
        return;
    ScreenSteps::playSound(skipSound);
    // Replaces the fade length from the settings, 3 s on this screen. beginFadeOut() reads it on
    // the next phase step.
    fadeOutSeconds = 0.5f;
    logLine(std::string(settings.logName) + ": skipped", 2);
    setPhase(6);
}

void DemoEndStateSceneHandler::onBack()
{
    // Clears the flash so that it does not stay over the screen that follows; finish() does the
    // same on the normal way out.
    if (ScreenEffects* effects = ScreenSteps::effects())
        effects->setFlashAlpha(0.0f);
    onBackHome();
}

void DemoEndStateSceneHandler::shiftOrigin()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    if (!backdrop)
        return;
    const Ogre::Vector3 point = backdrop->getFollowedPoint();
    // Squared distance, so the limit is 1000 units. A followed point at (1200, 0, 0) gives 1440000
    // and moves the world by (-1200, 0, 0), bringing that point back to the origin.
    if (point.squaredLength() <= 1000000.0f)
        return;
    const Ogre::Vector3 shift = -point;
    if (shift.squaredLength() <= 1.0f)
        return;
    // Backdrop, units, scene and lines all take the same shift; leaving one out would displace it
    // against the rest.
    Singleton<AltarBackdrop>::instance->shiftOrigin(shift);
    if (UnitManager* units = Singleton<UnitManager>::instance)
        units->shiftOrigin(shift);
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
    {
        if (Scene* scene = graphics->getCurrentScene())
            scene->shiftOrigin(shift);
        graphics->lineList.shiftOrigin(shift);
    }
    shiftModels(shift);
}

void DemoEndStateSceneHandler::shiftModels(const Ogre::Vector3& shift)
{
    if (mainModel)
        mainModel->translate(shift);
}

void DemoEndStateSceneHandler::animateFlakes(float seconds)
{
    // Also protects the hidden start: without this check the flakes, still at alpha 0, would be
    // brought back at full alpha before the fade-in.
    if (!mainModel || mainModel->getAlpha() <= 0.0f)
        return;
    mainModel->yaw(0.075f * seconds);
    const Ogre::Vector3 base = mainModel->getWorldPosition();
    for (ModelObject* flake : flakes)
    {
        flake->yaw(1.5f * seconds);
        flake->translate(Ogre::Vector3(0.0f, -0.2f * seconds, 0.0f));
        // A flake fades once it is less than 1 unit above the model. At 0.15 per second that takes
        // about 6.7 s, in which it falls about 1.3 units, so it vanishes roughly 0.3 below the
        // model's position.
        if (flake->getWorldPosition().y < base.y + 1.0f)
            flake->setAlpha(std::max(0.0f, flake->getAlpha() - 0.15f * seconds));
        if (flake->getAlpha() <= 0.0f)
        {
            const float rx = rng().uniform(0.0f, 1.0f);
            const float ry = rng().uniform(0.0f, 1.0f);
            // The flakes have no parent, so a position built from the model's world position can
            // be set directly.
            flake->setNodePosition(base + Ogre::Vector3(0.6f * rx - 0.3f, 1.0f + 2.0f * ry, 0.0f));
            flake->setAlpha(1.0f);
        }
    }
}

// ---- Phases.

void DemoEndStateSceneHandler::setPhase(int newPhase)
{
    // Does not restart the phase clock; a step whose successor measures time calls stampPhase() as
    // well.
    phase = newPhase;
    logLine(std::string(settings.logName) + ": phase " + std::to_string(newPhase), 2);
}

void DemoEndStateSceneHandler::stampPhase()
{
    phaseStart = gameNow();
}

float DemoEndStateSceneHandler::secondsInPhase() const
{
    // The subtraction is unsigned, so the difference stays right even when the millisecond counter
    // wraps round.
    return static_cast<float>(gameNow() - phaseStart) * 0.001f;
}

void DemoEndStateSceneHandler::phaseStep()
{
    // The path is 0, 1, 2, 6, 7, 8, with a skip leading from 2 to 6. A phase without a case here
    // waits until something else changes it.
    switch (phase)
    {
    case 0:
        startClock();
        break;
    case 1:
        waitAndFadeIn();
        break;
    case 2:
        typeTexts();
        break;
    case 6:
        beginFadeOut();
        break;
    case 7:
        waitFadeOut();
        break;
    case 8:
        finish();
        break;
    default:
        break;
    }
}

void DemoEndStateSceneHandler::startClock()
{
    // Stamped again so that time spent between construction and the first phase step does not
    // count toward the 0.2 s wait.
    stampPhase();
    setPhase(1);
}

void DemoEndStateSceneHandler::waitAndFadeIn()
{
    if (secondsInPhase() < 0.2f || !ScreenSteps::effectsIdle())
        return;
    // Faint on purpose of the scene's look, yet above zero, which also sets animateFlakes() going.
    if (mainModel)
        mainModel->setAlpha(0.04f);
    for (ModelObject* flake : flakes)
        flake->setAlpha(1.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 1.5f);
    stampPhase();
    setPhase(2);
}

// Feeds the queue to the prompter one text at a time and returns true when the queue is empty and
// the last text has finished. The delay is measured from the phase start, which is not restarted
// between texts, so in effect it holds back the first one.
bool DemoEndStateSceneHandler::typeNextText(float firstDelaySeconds)
{
    if (prompter)
        prompter->update();
    const bool idle = !prompter || prompter->isIdle();
    if (!texts.empty())
    {
        if (idle && secondsInPhase() >= firstDelaySeconds)
        {
            if (prompter)
                prompter->setText(typingSeconds, shownSeconds, texts.front(), true, textFadeSeconds);
            texts.pop_front();
        }
        // Returns false even on the pass that takes the last text, because idle was read before
        // that text was handed over.
        return false;
    }
    return idle;
}

void DemoEndStateSceneHandler::typeTexts()
{
    if (!typeNextText(0.0f))
        return;
    stampPhase();
    setPhase(6);
}

void DemoEndStateSceneHandler::beginFadeOut()
{
    // A skip can arrive while the 1.5 s fade-in is still running; stopping the effects first
    // leaves waitFadeOut() with just the fade to black to wait for.
    ScreenSteps::stopEffect(ScreenEffects::allKinds);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, fadeOutSeconds);
    setPhase(7);
}

void DemoEndStateSceneHandler::waitFadeOut()
{
    if (!ScreenSteps::effectsIdle())
        return;
    frameStamp = ScreenSteps::lastFrameTime();
    setPhase(8);
}

void DemoEndStateSceneHandler::finish()
{
    if (!frameHandedOver())
        return;
    if (ScreenEffects* effects = ScreenSteps::effects())
        effects->setFlashAlpha(0.0f);
    const Game* game = Singleton<Game>::instance;
    // finish() runs again on each render step until the state changes, so the line is logged only
    // while the request still differs.
    if (game && game->requestedStateId != nextState())
        logLine(std::string(settings.logName) + ": state " + std::to_string(nextState()) + " follows", 2);
    ScreenSteps::requestState(nextState());
}

int DemoEndStateSceneHandler::nextState() const
{
    const Game* game = Singleton<Game>::instance;
    // Falls back to the fixed home state when there is no game object to name one.
    return game ? game->homeStateId : GameState::home;
}
