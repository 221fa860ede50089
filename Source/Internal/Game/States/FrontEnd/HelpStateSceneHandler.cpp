#include "Game/States/FrontEnd/HelpStateSceneHandler.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreException.h>
#include <OgreMaterialManager.h>
#include <OgreOverlayElement.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace
{
const char* const pictureMaterial = "QuickStart";
constexpr int bossTrialState = 30;
constexpr int versusState = 31;
constexpr int prologueState = 25;
}

float HelpStateSceneHandler::pictureWidth(float textureWidth, float textureHeight, float aspect)
{
    // Four decimals, as the layout of the other picture screens.
    const float precision = 10000.0f;
    const float height = static_cast<float>(static_cast<int>(precision * 1.0f)) / precision;
    const float shape = textureWidth > 0.0f ? aspect * textureHeight / textureWidth : 0.0f;
    if (shape <= 0.0f)
        return height;
    return static_cast<float>(static_cast<int>(precision * height / shape)) / precision;
}

HelpStateSceneHandler::HelpStateSceneHandler()
{
    phase = MenuPhase::Constructing;
    frameStamp = 0;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics)
    {
        if (Scene* scene = graphics->getCurrentScene())
        {
            scene->addCameraRig("HelpStateSceneHandler", 1);
            scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
        }
        ScreenEffects* effects = graphics->screenEffects;
        if (effects && effects->getScreenHeight() > 0)
        {
            float textureWidth = 1.0f;
            float textureHeight = 1.0f;
            try
            {
                Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(pictureMaterial, "General");
                if (material && material->getNumTechniques() > 0 && material->getTechnique(0)->getNumPasses() > 0 &&
                    material->getTechnique(0)->getPass(0)->getNumTextureUnitStates() > 0)
                {
                    const std::pair<size_t, size_t> size =
                        material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->getTextureDimensions();
                    textureWidth = static_cast<float>(size.first);
                    textureHeight = static_cast<float>(size.second);
                }
            }
            catch (const Ogre::Exception& error)
            {
                logLine("Help screen: the picture \"" + std::string(pictureMaterial) +
                            "\" could not be measured: " + error.getDescription(),
                        1);
            }
            const float aspect =
                static_cast<float>(effects->getScreenWidth()) / static_cast<float>(effects->getScreenHeight());
            const float width = pictureWidth(textureWidth, textureHeight, aspect);
            if (Ogre::OverlayElement* panel = effects->getPanel(ScreenEffects::AdScreen))
            {
                panel->setDimensions(width, 1.0f);
                panel->setPosition(0.5f - width * 0.5f, 0.0f);
            }
            effects->placeSprite(pictureSprite, ScreenEffects::AdScreen, 0.0f, 0.0f, 1.0f, 1.0f);
        }
    }
    phase = MenuPhase::Entering;
}

void HelpStateSceneHandler::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (clock && !clock->renderStep)
        return;
    switch (phase)
    {
    case MenuPhase::Entering:
        enterStep();
        break;
    case MenuPhase::Leaving:
        leaveWithFlash();
        break;
    case MenuPhase::Waiting:
        waitForEffects();
        break;
    case MenuPhase::Requesting:
        requestNextState();
        break;
    default:
        break;
    }
}

void HelpStateSceneHandler::handleInput()
{
    if (!isInputLocked() && phase == MenuPhase::Running && isSkipPressed())
        phase = MenuPhase::Leaving;
}

bool HelpStateSceneHandler::isSkipPressed() const
{
    return ScreenSteps::isActionPressed(skipAction);
}

void HelpStateSceneHandler::enterStep()
{
    if (!ScreenSteps::effectsIdle())
        return;
    if (ScreenEffects* effects = ScreenSteps::effects())
        effects->setSpriteMaterial(pictureSprite, pictureMaterial);
    ScreenSteps::queueEffect(ScreenEffects::PictureIn, 0.0f);
    ScreenSteps::queueEffect(ScreenEffects::FadeIn, 0.5f);
    phase = MenuPhase::Running;
}

void HelpStateSceneHandler::leaveWithFlash()
{
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
    ScreenSteps::playSound(70);
    // The leave flash runs on game time (real time while the clock stands).
    ScreenSteps::stopEffect(ScreenEffects::WhiteFlash);
    ScreenSteps::queueEffect(ScreenEffects::WhiteFlash, 0.3f, true);
    ScreenSteps::queueEffect(ScreenEffects::FadeToBlack, 0.5f);
    ScreenSteps::queueEffect(ScreenEffects::PictureOut, 0.0f);
    phase = MenuPhase::Waiting;
}

void HelpStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    const Game* game = Singleton<Game>::instance;
    const int pending = game ? game->pendingPlayStateId : 0;
    const int next = pending == bossTrialState || pending == versusState ? pending : prologueState;
    logLine("Help screen: state " + std::to_string(next) + " follows", 2);
    ScreenSteps::requestState(next);
    phase = MenuPhase::Constructing;
}
