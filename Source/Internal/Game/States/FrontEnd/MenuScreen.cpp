/*
 * Implements the shared screen steps as small operations on the effect queue, the phase field and
 * the game object's requested state. Each pass, update() runs the step of the current phase; a
 * step that cannot finish leaves the phase alone and is tried again on the next pass, so nothing
 * here blocks. handleInput() moves a running menu to Leaving, after which the effect queue and the
 * frame stamp pace the way to requestNextState(). The helpers do nothing or return a neutral value
 * when a manager is absent, which lets the phases advance without a window.
 */
#include "Game/States/FrontEnd/MenuScreen.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenParts.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "Game/States/FrontEnd/ShowcaseScene.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace
{
constexpr int openingStateId = 5;
constexpr float flashSeconds = 0.5f;
constexpr float ringScale = 0.8f;
constexpr float ringAlpha = 0.2f;
// Radians per second of render time.
constexpr float ringATurn = -0.16f;
constexpr float ringBTurn = 0.2f;
}

// ---- Shared helpers.

ScreenEffects* ScreenSteps::effects()
{
    // Looked up afresh on each call, so no pointer is kept that could outlive the graphics
    // manager.
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->screenEffects : nullptr;
}

bool ScreenSteps::effectsIdle()
{
    const ScreenEffects* screenEffects = effects();
    // Missing effects count as finished; otherwise a screen without a window would stay in
    // Entering or Waiting for good.
    return !screenEffects || screenEffects->isEmpty();
}

void ScreenSteps::queueEffect(int kind, float seconds, bool gameTime)
{
    if (ScreenEffects* screenEffects = effects())
        screenEffects->queueEffect(kind, seconds, gameTime);
}

void ScreenSteps::startEffect(int kind, float seconds, bool gameTime)
{
    if (ScreenEffects* screenEffects = effects())
        screenEffects->startEffect(seconds, kind, gameTime);
}

void ScreenSteps::stopEffect(int kind)
{
    if (ScreenEffects* screenEffects = effects())
        screenEffects->stopEffect(kind);
}

void ScreenSteps::flash()
{
    // The old flash is stopped first, so a second call during a flash restarts it at full length
    // instead of running beside it.
    stopEffect(ScreenEffects::WhiteFlash);
    startEffect(ScreenEffects::WhiteFlash, flashSeconds, true);
}

uint32_t ScreenSteps::lastFrameTime()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->frameStamp : 0;
}

bool ScreenSteps::isSkipActionPressed()
{
    // Pressed since the last frame hand-off: the screens ask on render steps, and a press
    // captured on a logic step without one is no longer "pressed" at the next capture, so on a
    // busy machine most presses went unseen.
    InputManager* input = Singleton<InputManager>::instance;
    return input && input->action(MenuSelector::acceptAction).wasPressedSinceFrame();
}

bool ScreenSteps::isActionPressed(int action)
{
    InputManager* input = Singleton<InputManager>::instance;
    return input && input->action(action).wasPressedSinceFrame();
}

void ScreenSteps::requestState(int stateId)
{
    // Only the id is stored, so a later request made before the switch replaces this one.
    if (Game* game = Singleton<Game>::instance)
        game->requestedStateId = stateId;
}

Ogre::UTFString ScreenSteps::gameText(int id, const char* fallback)
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    const Ogre::UTFString text = language ? language->getText(id) : Ogre::UTFString();
    // The entries "-" and a single space count as missing, just like an empty text, and give the
    // fallback.
    return text.empty() || text == Ogre::UTFString("-") || text == Ogre::UTFString(" ") ? Ogre::UTFString(fallback)
                                                                                          : text;
}

std::string ScreenSteps::gameFont()
{
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    return language ? language->getFontName() : std::string("Latin");
}

void ScreenSteps::playSound(int id, float volume)
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playEffect(id, Ogre::Vector3::ZERO, volume);
}

std::pair<float, float> ScreenSteps::pictureSize(const std::string& material, const std::string& screenName)
{
    try
    {
        // The lookup yields a null pointer for an unknown material, and each count is checked
        // before its index 0 is used, so an incomplete material falls through to 0 x 0 without a
        // log line. Only an Ogre exception is logged.
        Ogre::MaterialPtr found = Ogre::MaterialManager::getSingleton().getByName(material, Ogre::RGN_AUTODETECT);
        if (found && found->getNumTechniques() > 0 && found->getTechnique(0)->getNumPasses() > 0 &&
            found->getTechnique(0)->getPass(0)->getNumTextureUnitStates() > 0)
        {
            const std::pair<size_t, size_t> size =
                found->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureDimensions();
            return {static_cast<float>(size.first), static_cast<float>(size.second)};
        }
    }
    catch (const Ogre::Exception& error)
    {
        logLine(screenName + ": the picture \"" + material + "\" could not be measured: " + error.getDescription(), 1);
    }
    return {0.0f, 0.0f};
}

void ScreenSteps::prepareMenuScene(const Ogre::ColourValue* colour0, const Ogre::ColourValue* colour1)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics)
        return;
    if (Scene* scene = graphics->getCurrentScene())
        scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    if (MaterialColourManager* materials = graphics->materialColourManager)
    {
        // The two colours work as a pair: if either is null, neither texture is written and both
        // materials stay as they were.
        if (colour0 && colour1)
        {
            materials->createColourTexture(ScreenConstants::Colour0Material, *colour0, 0.0f);
            materials->createColourTexture(ScreenConstants::Colour1Material, *colour1, 0.0f);
        }
        materials->createColourTexture(ScreenConstants::WhiteFlashMaterial, Ogre::ColourValue::White, 0.0f);
        materials->createColourTexture(ScreenConstants::AdBackgroundMaterial, Ogre::ColourValue::White, 0.0f);
    }
    if (graphics->screenEffects)
        graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, ScreenConstants::WhiteFlashMaterial);
}

// ---- FrontEndScreen.

void FrontEndScreen::beginExitSlow()
{
    playConfirmSound();
    if (ScreenEffects* screenEffects = ScreenSteps::effects())
    {
        // Clearing first leaves the fade as the sole effect, so it starts at once and the exit
        // takes one second whatever was still queued.
        screenEffects->clearAll();
        screenEffects->startEffect(1.0f, ScreenEffects::FadeToBlack, false);
    }
}

void FrontEndScreen::onBackHome()
{
    if (Game* game = Singleton<Game>::instance)
        game->requestedStateId = game->homeStateId;
}

void FrontEndScreen::onBackHomeClearingEffects()
{
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->resetScreenEffects();
    onBackHome();
}

void FrontEndScreen::onBackQuit()
{
    ScreenSteps::requestState(GameState::quit);
}

void FrontEndScreen::onBackToModeHome()
{
    Game* game = Singleton<Game>::instance;
    if (!game)
        return;
    // Without a session the second home is chosen, as for a cleared flag.
    const SessionManager* session = Singleton<SessionManager>::instance;
    // The test mode's flag is the session's story flag (set by the test levels' start).
    game->requestedStateId = session && session->storyFlag ? game->homeStateId : game->secondHomeStateId;
}

bool FrontEndScreen::enterWithFade(float seconds, int runningPhase)
{
    // The previous screen's effects run out first, so the fade starts from black.
    if (!ScreenSteps::effectsIdle())
        return false;
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, seconds);
    // Changing the phase in the same call as the fade keeps the fade from being queued again on
    // the next pass.
    phase = runningPhase;
    return true;
}

void FrontEndScreen::enterMenu()
{
    const Game* game = Singleton<Game>::instance;
    // Coming from state 5 gives a 4 s fade; any other previous state, or no game object, gives 0.5
    // s.
    enterWithFade(game && game->previousStateId == openingStateId ? 4.0f : 0.5f);
}

void FrontEndScreen::enterMenuFixed()
{
    enterWithFade(0.5f);
}

void FrontEndScreen::fadeOutAndWait(float seconds)
{
    // The fade to black waits behind queued effects, so a fade-in still running would first play
    // to its end if it were not stopped here.
    ScreenSteps::stopEffect(ScreenEffects::FadeIn);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, seconds);
    phase = MenuPhase::Waiting;
}

bool FrontEndScreen::waitForEffects(int requestingPhase)
{
    if (!ScreenSteps::effectsIdle())
        return false;
    // The stamp is taken only once the queue is empty. With a stamp of 1000, frameHandedOver()
    // stays false while the last frame time reads 1000 and turns true when it reads, say, 1016.
    frameStamp = ScreenSteps::lastFrameTime();
    phase = requestingPhase;
    return true;
}

bool FrontEndScreen::frameHandedOver() const
{
    // Without a window no frame is ever handed over: nothing waits for one.
    return !Singleton<GraphicsManager>::instance || ScreenSteps::lastFrameTime() != frameStamp;
}

bool FrontEndScreen::showPicture(const char* material, int runningPhase)
{
    if (!ScreenSteps::effectsIdle())
        return false;
    // The material is set before the overlay comes in, and the overlay before the fade, so the new
    // picture is ready when the black lifts.
    if (ScreenEffects* effects = ScreenSteps::effects())
        effects->setSpriteMaterial(3, material);
    ScreenSteps::queueEffect(ScreenEffects::PictureIn, 0.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
    phase = runningPhase;
    return true;
}

void FrontEndScreen::playLeaveSound()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
    ScreenSteps::playSound(70);
}

void FrontEndScreen::leaveWithFlash(bool flashAtOnce, int waitingPhase)
{
    playLeaveSound();
    // The flash runs on game time (real time while the clock stands).
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    // Queued with nothing ahead of it, the flash delays the fade, and the picture goes after 0.3 +
    // 0.5 = 0.8 s. Started at once, it does not take a place in the queue.
    if (flashAtOnce)
        ScreenSteps::startEffect(ScreenEffects::WhiteFlash, 0.3f, true);
    else
        ScreenSteps::queueEffect(ScreenEffects::WhiteFlash, 0.3f, true);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    ScreenSteps::queueEffect(ScreenEffects::PictureOut, 0.0f);
    phase = waitingPhase;
}

// ---- MenuScreen.

MenuScreen::~MenuScreen()
{
    // Members never built are still null, and deleting null does nothing, so a screen without a
    // menu or backdrop is torn down the same way.
    delete menu;
    delete ringB;
    delete ringA;
}

void MenuScreen::setMenu(MenuSelector* newMenu)
{
    // The earlier menu is deleted before the new one is stored, so the menu already held must not
    // be passed in again. Null is allowed and leaves the screen without a menu.
    delete menu;
    menu = newMenu;
    if (menu)
        menu->setOwner(this);
}

void MenuScreen::openMenuScreen(int fallbackChoice)
{
    frameStamp = 0;
    ShowcaseScene::setBackground(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    // Read from the menu, so setMenu() has to come before this call for the choice to match the
    // entry shown as selected.
    choice = menu ? menu->getSelectedIndex() : fallbackChoice;
    phase = MenuPhase::Entering;
}

void MenuScreen::buildBackdrop(const std::string& rigName)
{
    if (!Singleton<GraphicsManager>::instance)
        return;
    ScreenSetUp::tintAltarLight();
    // Without a scene the rings stay null, which animateBackdrop() checks for before turning them.
    if (!ScreenParts::sceneAvailable())
        return;
    ScreenSetUp::addBareRig(rigName, Ogre::Vector3(0.0f, 0.0f, -5.0f));
    ringA = new ModelObject("dring0.mesh", Ogre::Vector3(ringScale), nullptr, Ogre::Vector3(0.0f, 0.24f, -5.0f),
                            Ogre::Quaternion::IDENTITY);
    ringB = new ModelObject("dring1.mesh", Ogre::Vector3(ringScale), nullptr, Ogre::Vector3(0.0f, -0.24f, -5.0f),
                            Ogre::Quaternion::IDENTITY);
    for (ModelObject* ring : {ringA, ringB})
    {
        ring->setRenderLayer(0, false);
        ring->setAlpha(ringAlpha);
    }
}

void MenuScreen::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // A missing clock counts as a render step, so the menu and a pending refresh still advance.
    const bool renderStep = !clock || clock->renderStep;
    if (renderStep)
    {
        if (menu)
            menu->update();
        animateBackdrop();
    }
    // One step runs per pass: a phase set inside a step is acted on in the next pass. Running has
    // no case because handleInput() does its work.
    switch (phase)
    {
    case MenuPhase::Entering:
        enterStep();
        break;
    case MenuPhase::Refreshing:
        if (renderStep)
        {
            refreshStep();
            // Set after refreshStep(), so a phase chosen inside that step is overwritten by
            // Running.
            phase = MenuPhase::Running;
        }
        break;
    case MenuPhase::Leaving:
        leaveMenu();
        break;
    case MenuPhase::Waiting:
        waitStep();
        break;
    case MenuPhase::Requesting:
        requestNextState();
        break;
    default:
        break;
    }
}

void MenuScreen::animateBackdrop()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Scaling by the step length keeps the speed independent of the frame rate: a 0.02 s step
    // turns ring A by -0.0032 and ring B by 0.004 radians, in opposite directions.
    const float seconds = clock ? clock->renderStepSeconds : 0.0f;
    if (ringA)
        ringA->yaw(ringATurn * seconds);
    if (ringB)
        ringB->yaw(ringBTurn * seconds);
}

void MenuScreen::handleInput()
{
    if (isInputLocked() || phase != MenuPhase::Running || !menu)
        return;
    // Remembered before the menu takes its input, as the comparison at the end needs the old index
    // to notice a move.
    const int selected = menu->getSelectedIndex();
    menu->handleInput();
    onMenuInput();
    // Confirmation is tested before back, and back before a new selection; the first two end the
    // step, so one pass starts at most one of these actions.
    if (menu->isConfirmed() || (leavesOnValueChange() && menu->isValueChanged()))
    {
        phase = MenuPhase::Leaving;
        return;
    }
    if (acceptsBackNow() && menu->isBackRequested())
    {
        // The phase stays Running here; the game object takes over the back sequence.
        if (Game* game = Singleton<Game>::instance)
            game->beginBack();
        return;
    }
    if (menu->getSelectedIndex() != selected)
        onSelectionChanged();
}

void MenuScreen::onSelectionChanged()
{
    if (menu)
        choice = menu->getSelectedIndex();
}

void MenuScreen::leaveMenu()
{
    if (choiceLeavesScreen())
    {
        fadeOutAndWait(0.5f);
        return;
    }
    // A choice that acts in place skips the fade but still passes through Waiting and Requesting,
    // so requestNextState() handles both kinds of choice.
    phase = MenuPhase::Waiting;
}
