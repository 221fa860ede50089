/*
 * Lays one picture out at full screen height, centred, and picks the play state that follows it.
 * The constructor measures the texture, works out the panel's width from the screen's aspect ratio
 * and places the sprite, with the phase at Constructing until the layout is done. The two
 * overrides supply the condition for letting the picture go and the state requested afterwards.
 */
#include "Game/States/FrontEnd/HelpStateSceneHandler.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreOverlayElement.h>

namespace
{
const char* const pictureMaterial = "QuickStart";
constexpr int bossTrialState = 30;
constexpr int versusState = 31;
constexpr int prologueState = 25;
}

// The result is a fraction of the screen's width, so the aspect ratio enters: a square texture on
// a 1.5 screen has shape 1.5, and 10000 / 1.5 is cut to 6666, giving 0.6666. A shape of zero or
// less, as from a texture width of 0, gives 1, the full width.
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

HelpStateSceneHandler::HelpStateSceneHandler() : PictureScreen(pictureMaterial, false)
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
            // A picture without a size is laid out as a square one.
            std::pair<float, float> size = ScreenSteps::pictureSize(pictureMaterial, "Help screen");
            if (size.first <= 0.0f || size.second <= 0.0f)
                size = {1.0f, 1.0f};
            const float textureWidth = size.first;
            const float textureHeight = size.second;
            // Both sizes are cast first, as an integer division would turn 1920 / 1080 into 1.
            const float aspect =
                static_cast<float>(effects->getScreenWidth()) / static_cast<float>(effects->getScreenHeight());
            const float width = pictureWidth(textureWidth, textureHeight, aspect);
            if (Ogre::OverlayElement* panel = effects->getPanel(ScreenEffects::AdScreen))
            {
                panel->setDimensions(width, 1.0f);
                // Half the width to either side of 0.5 centres the panel: a width of 0.6666 starts
                // at 0.1667.
                panel->setPosition(0.5f - width * 0.5f, 0.0f);
            }
            effects->placeSprite(pictureSprite, ScreenEffects::AdScreen, 0.0f, 0.0f, 1.0f, 1.0f);
        }
    }
    phase = MenuPhase::Entering;
}

bool HelpStateSceneHandler::isLetGo() const
{
    return ScreenSteps::isActionPressed(skipAction);
}

void HelpStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    const Game* game = Singleton<Game>::instance;
    // Without a game object pending is 0, which matches neither state below, so the prologue
    // follows.
    const int pending = game ? game->pendingPlayStateId : 0;
    const int next = pending == bossTrialState || pending == versusState ? pending : prologueState;
    logLine("Help screen: state " + std::to_string(next) + " follows", 2);
    ScreenSteps::requestState(next);
    phase = MenuPhase::Constructing;
}
