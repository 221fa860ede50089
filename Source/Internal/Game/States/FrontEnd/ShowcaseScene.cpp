#include "Game/States/FrontEnd/ShowcaseScene.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/Rules/ColourScaling.h"
#include "Game/Rules/SessionManager.h"
#include "Game/States/FrontEnd/ScreenConstants.h"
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
constexpr int bareHandler = 5;

Scene* currentScene()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->getCurrentScene() : nullptr;
}
}

Ogre::ColourValue ShowcaseScene::scaled(Ogre::ColourValue colour, float brightness)
{
    scaleColourToBrightness(colour, brightness);
    return colour;
}

Ogre::ColourValue ShowcaseScene::playerColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
}

void ShowcaseScene::setBackground(const Ogre::ColourValue& colour)
{
    if (Scene* scene = currentScene())
        scene->setBackgroundColour(colour);
}

CameraHandler* ShowcaseScene::addBareRig(const std::string& name, const Ogre::Vector3& position)
{
    Scene* scene = currentScene();
    CameraRig* rig = scene ? scene->addCameraRig(name, 1) : nullptr;
    if (!rig)
        return nullptr;
    rig->getHandler(bareHandler)->reset();
    rig->setCameraHandler(bareHandler);
    CameraHandler* handler = rig->getCurrentHandler();
    handler->position = position;
    return handler;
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

void ShowcaseScene::tintAltarLight()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    MaterialColourManager* materials = graphics ? graphics->materialColourManager : nullptr;
    if (!materials)
        return;
    const Ogre::ColourValue colour = scaled(playerColour(), 0.7f);
    materials->setColouredMaterials({"AltarLight"});
    materials->setDiffuseColour(colour.r, colour.g, colour.b, 1.0f, false);
    materials->setEmissiveColour(0.5f * colour.r, 0.5f * colour.g, 0.5f * colour.b);
}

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
    addBareRig(rigName, Ogre::Vector3(0.0f, 0.0f, -5.0f));
    tintAltarLight();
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

bool ShowcaseScene::renderStep()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return !clock || clock->renderStep;
}

float ShowcaseScene::scaledRenderSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds * clock->timeScale : 0.0f;
}
