/*
 * Gives screens short helpers over the graphics and clock singletons, so that they need no null
 * checks of their own. The scene helpers walk from the graphics manager to the current scene, its
 * first rig, handler, mount and camera, and stop at the first missing link. The time helpers fall
 * back to fixed values without a clock. No state is held, so each call sees the scene and clock of
 * that moment.
 */
#include "Game/States/FrontEnd/ShowcaseScene.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreCamera.h>

namespace
{
// Looked up anew on each call, since a kept pointer could outlive a scene change.
Scene* currentScene()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}
}

void ShowcaseScene::setBackground(const Ogre::ColourValue& colour)
{
    if (Scene* scene = currentScene())
        scene->setBackgroundColour(colour);
}

CameraHandler* ShowcaseScene::firstRigHandler()
{
    Scene* scene = currentScene();
    CameraRig* rig = scene ? scene->getFirstCameraRig() : nullptr;
    return rig ? rig->getCurrentHandler() : nullptr;
}

float ShowcaseScene::nearClipDistance()
{
    CameraHandler* handler = firstRigHandler();
    const CameraMount* mount = handler ? handler->getMount() : nullptr;
    const Ogre::Camera* camera = mount ? mount->camera : nullptr;
    return camera ? camera->getNearClipDistance() : 0.1f;
}

// The texture is created before the panel is pointed at the material, so the panel does not switch
// to a material whose texture is yet to be made.
void ShowcaseScene::useWhiteFlash()
{
    createColourTexture(ScreenConstants::WhiteFlashMaterial, Ogre::ColourValue::White, 0.0f);
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->screenEffects)
        graphics->screenEffects->setPanelMaterial(ScreenEffects::FlashScreen, ScreenConstants::WhiteFlashMaterial);
}

void ShowcaseScene::prepareDarkScene(const std::string& rigName)
{
    setBackground(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    useWhiteFlash();
    ScreenSetUp::addBareRig(rigName, Ogre::Vector3(0.0f, 0.0f, -5.0f));
    ScreenSetUp::tintAltarLight();
}

void ShowcaseScene::createColourTexture(const std::string& material, const Ogre::ColourValue& colour,
                                        float brightness)
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (graphics && graphics->materialColourManager)
        graphics->materialColourManager->createColourTexture(material, colour, brightness);
}

int ShowcaseScene::windowWidth()
{
    return hudWindowWidth();
}

// Without a clock this stays 0, so a difference between two readings is 0 too and waits based on
// it do not run out.
uint32_t ShowcaseScene::gameMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->gameMs : 0;
}

uint32_t ShowcaseScene::realMs()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->realMs : 0;
}

// A missing clock lets the pass through, while scaledRenderSeconds() then gives 0: the screen's
// update still runs, but motion scaled by that time stands still.
bool ShowcaseScene::renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return !clock || clock->renderStep;
}

// A render step of 0.02 s at a time scale of 0.5 gives 0.01 s, so animations slow down together
// with the game.
float ShowcaseScene::scaledRenderSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
}
