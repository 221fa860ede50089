#include "Game/States/FrontEnd/TitleStateSceneHandler.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreOverlayElement.h>

#include <cmath>
#include <string>

namespace
{
const char* const pictureMaterial = "MLogo";
constexpr int colourState = 17;
constexpr int helpState = 19;
constexpr int versusState = 31;
constexpr int storyState = 29;

uint32_t realNow()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}
}

float TitleStateSceneHandler::pictureHeight(float textureWidth, float textureHeight, float windowWidth,
                                            float windowHeight)
{
    if (!(textureWidth > 0.0f) || !(textureHeight > 0.0f) || !(windowWidth > 0.0f) || !(windowHeight > 0.0f))
        return 0.0f;
    const double shape = (static_cast<double>(windowHeight) / windowWidth) * (static_cast<double>(textureWidth) / textureHeight);
    return static_cast<float>(std::trunc(10000.0 / shape) / 10000.0);
}

int TitleStateSceneHandler::nextStateAfter(int previousState, int homeState)
{
    if (previousState == colourState)
        return helpState;
    return previousState == homeState ? versusState : homeState;
}

TitleStateSceneHandler::TitleStateSceneHandler() : PictureScreen(pictureMaterial, true)
{
    phase = MenuPhase::Constructing;
    mark = 0;
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        if (Scene* scene = graphics->getCurrentScene())
        {
            scene->addCameraRig("TitleStateSceneHandler", 1);
            scene->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
        }
    fitPicture();
    const Game* game = Singleton<Game>::instance;
    if (game && game->previousStateId == storyState)
    {
        ScreenSteps::playSound(70);
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(-1, false);
    }
    phase = MenuPhase::Entering;
}

void TitleStateSceneHandler::fitPicture()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    ScreenEffects* effects = graphics ? graphics->screenEffects : nullptr;
    if (!effects)
        return;
    const std::pair<float, float> size = ScreenSteps::pictureSize(pictureMaterial, "Title screen");
    const float textureWidth = size.first;
    const float textureHeight = size.second;
    float height = pictureHeight(textureWidth, textureHeight, static_cast<float>(graphics->settings.resolutionX),
                                 static_cast<float>(graphics->settings.resolutionY));
    if (height <= 0.0f)
    {
        // A missing picture, or one without size, would divide by zero: the panel fills the window.
        logLine("Title screen: the picture \"" + std::string(pictureMaterial) +
                    "\" has no texture with a size; it fills the window",
                1);
        height = 1.0f;
    }
    if (Ogre::OverlayElement* panel = effects->getPanel(ScreenEffects::AdScreen))
    {
        panel->setDimensions(1.0f, height);
        panel->setPosition(0.0f, 0.5f - height * 0.5f);
    }
    effects->placeSprite(pictureSprite, ScreenEffects::AdScreen, 0.0f, 0.0f, 1.0f, 1.0f);
}

void TitleStateSceneHandler::onPictureShown()
{
    mark = realNow();
}

bool TitleStateSceneHandler::isFinished() const
{
    return static_cast<float>(realNow() - mark) * 0.001f > showSeconds || ScreenSteps::isSkipActionPressed();
}

void TitleStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    const Game* game = Singleton<Game>::instance;
    const int next = game ? nextStateAfter(game->previousStateId, game->homeStateId) : GameState::home;
    if (game && game->requestedStateId != next)
        logLine("Title screen: state " + std::to_string(next) + " follows", 2);
    ScreenSteps::requestState(next);
}
