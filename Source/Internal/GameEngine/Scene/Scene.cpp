#include "GameEngine/Scene/Scene.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Scene/CameraRig.h"
#include "GameEngine/Scene/DrawingHandOff.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreCompositionPass.h>
#include <OgreCompositor.h>
#include <OgreCompositorChain.h>
#include <OgreCompositionTargetPass.h>
#include <OgreCompositorInstance.h>
#include <OgreCompositionTechnique.h>
#include <OgreLight.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreViewport.h>

#include <algorithm>

namespace
{
CompositorController* compositors()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return graphics ? graphics->compositorController : nullptr;
}
}

Scene::Scene(const std::string& name) : name(name)
{
    // The exterior, real-far scene type has no factory here: the generic scene manager stands in.
    sceneManager = Ogre::Root::getSingleton().createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME);
    sceneManager->getRootSceneNode()->setPosition(Ogre::Vector3::ZERO);
    layoutMode = -1;
    cameraRigs.reserve(maximumRigs);
    lights.reserve(5);
    renderAllQueues();
    DrawingHandOff::instance().attach(sceneManager);
}

Scene::~Scene()
{
    for (CameraRig* rig : cameraRigs)
        delete rig;
    cameraRigs.clear();
    destroyLights();
    if (sceneManager && Ogre::Root::getSingletonPtr())
        Ogre::Root::getSingleton().destroySceneManager(sceneManager);
    sceneManager = nullptr;
}

void Scene::clear()
{
    for (CameraRig* rig : cameraRigs)
        delete rig;
    cameraRigs.clear();
    destroyLights();
}

void Scene::resetRigs()
{
    for (CameraRig* rig : cameraRigs)
        rig->refreshHandlers();
}

CameraRig* Scene::addCameraRig(const std::string& rigName, int layout)
{
    if (cameraRigs.size() >= maximumRigs)
        return nullptr;
    CameraRig* rig = new CameraRig(rigName, sceneManager);
    cameraRigs.push_back(rig);
    layoutViewports(layout);
    if (CompositorController* controller = compositors())
        if (rig->viewport)
            controller->addCompositors(rig->viewport);
    return rig;
}

void Scene::shiftOrigin(const Ogre::Vector3& shift)
{
    for (CameraRig* rig : cameraRigs)
        rig->shiftOrigin(shift);
    for (Ogre::Light* light : lights)
    {
        if (light->getType() == Ogre::Light::LT_DIRECTIONAL)
            continue;
        // Every listed light hangs from a node of its own.
        if (Ogre::SceneNode* node = light->getParentSceneNode())
        {
            node->translate(shift);
            node->needUpdate();
        }
    }
}

Ogre::Vector3 Scene::getLightDirection(const Ogre::Light* light)
{
    // Each listed light hangs from a node of its own under the root, which carries its direction
    // (OGRE lights shine along their node's -Z).
    const Ogre::SceneNode* node = light->getParentSceneNode();
    return node ? node->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z : Ogre::Vector3::NEGATIVE_UNIT_Z;
}

void Scene::setSunDirection(const Ogre::Vector3& direction)
{
    bool first = true;
    Ogre::Quaternion turn = Ogre::Quaternion::IDENTITY;
    for (Ogre::Light* light : lights)
    {
        if (light->getType() != Ogre::Light::LT_DIRECTIONAL && light->getType() != Ogre::Light::LT_SPOTLIGHT)
            continue;
        Ogre::SceneNode* node = light->getParentSceneNode();
        if (!node)
            continue;
        const Ogre::Vector3 current = getLightDirection(light);
        if (first)
        {
            first = false;
            if (current == direction)
                return;
            turn = current.getRotationTo(direction, Ogre::Vector3::UNIT_Y);
            node->setDirection(direction, Ogre::Node::TS_WORLD);
        }
        else
        {
            node->setDirection(turn * current, Ogre::Node::TS_WORLD);
        }
        node->needUpdate();
    }
}

void Scene::setViewport(CameraRig* rig, float left, float top, float width, float height)
{
    if (!rig->viewport)
        return;
    rig->viewport->setDimensions(left, top, width, height);
    // A rig put out of sight has no area: drawing its view would still cull and shade every object
    // it sees (the renderer draws a viewport of no size as any other) for no pixel.
    rig->viewport->setAutoUpdated(width > 0.0f && height > 0.0f);
    rig->refreshAspectRatio();
}

void Scene::layoutViewports(int layout)
{
    if (cameraRigs.empty())
        return;
    if (cameraRigs.size() == 1)
    {
        setViewport(cameraRigs[0], 0.0f, 0.0f, 1.0f, 1.0f);
        layoutMode = 1;
        return;
    }
    if (layout == 0)
    {
        setViewport(cameraRigs[0], 0.0f, 0.0f, 0.5f, 1.0f);
        setViewport(cameraRigs[1], 0.5f, 0.0f, 0.5f, 1.0f);
        layoutMode = 0;
    }
    else if (layout == 1)
    {
        setViewport(cameraRigs[0], 0.0f, 0.0f, 1.0f, 0.5f);
        setViewport(cameraRigs[1], 0.0f, 0.5f, 1.0f, 0.5f);
        layoutMode = 1;
    }
}

void Scene::setFullScreenCameraRig(CameraRig* fullScreenRig)
{
    for (CameraRig* rig : cameraRigs)
    {
        if (rig == fullScreenRig)
            setViewport(rig, 0.0f, 0.0f, 1.0f, 1.0f);
        else
            setViewport(rig, 1.0f, 1.0f, 0.0f, 0.0f);
    }
}

void Scene::setBackgroundColour(const Ogre::ColourValue& colour)
{
    for (CameraRig* rig : cameraRigs)
        if (rig->viewport)
            rig->viewport->setBackgroundColour(colour);
    CompositorController* controller = compositors();
    if (!controller)
        return;
    // A full glow chain that draws the scene into a target of its own (its second) clears it to
    // the same colour as the scene behind it; the game's glows draw the scene in place, cleared to
    // the viewport's colour, and their second target is a blur, which no clear colour changes.
    for (Ogre::CompositorInstance* instance : controller->instances)
    {
        const std::string& compositorName = instance->getCompositor()->getName();
        if (compositorName != "Glow0" && compositorName != "Glow1" && compositorName != "Glow2" &&
            compositorName != "Glow3")
            continue;
        Ogre::CompositionTechnique* technique = instance->getTechnique();
        if (!technique || technique->getTargetPasses().size() < 2)
            continue;
        const Ogre::CompositionTargetPass* target = technique->getTargetPasses()[1];
        if (target->getPasses().empty())
            continue;
        target->getPasses()[0]->setClearColour(colour);
        // The chain copies clear colours when it compiles: recompile so the change shows now.
        instance->getChain()->_markDirty();
    }
}

void Scene::setFog(const Ogre::ColourValue& colour, float& density, float& start, float& end)
{
    if (density < 0.0f && (start < 0.0f || end <= 0.0f))
        return;
    fogMode = density <= 0.0f ? Ogre::FOG_LINEAR : Ogre::FOG_EXP2;
    fogColour = colour;
    fogDensity = density;
    fogStart = start;
    fogEnd = end;
    CompositorController* controller = compositors();
    if (controller && controller->isFullGlowActive())
        sceneManager->setFog(static_cast<Ogre::FogMode>(fogMode), fogColour, fogDensity, fogStart, fogEnd);
}

Ogre::Light* Scene::createDirectionalLight(const std::string& lightName, const Ogre::Vector3& direction,
                                           const Ogre::ColourValue& colour)
{
    Ogre::Light* light = sceneManager->createLight(lightName);
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    light->setCastShadows(graphics && graphics->shadowsEnabled);
    // Lights hang from a node of their own: OGRE takes a light's direction from its node.
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode();
    node->attachObject(light);
    node->setDirection(direction, Ogre::Node::TS_WORLD);
    light->setDiffuseColour(colour);
    light->setSpecularColour(colour);
    // A light without colour adds nothing to a lit surface, yet every lit vertex would still be
    // shaded for it (the sun of a white scene is black): it is left out of the drawn lights,
    // unless it casts shadows.
    light->setVisible(colour.r != 0.0f || colour.g != 0.0f || colour.b != 0.0f || light->getCastShadows());
    lights.push_back(light);
    return light;
}

void Scene::destroyLight(Ogre::Light* light)
{
    const auto found = std::find(lights.begin(), lights.end(), light);
    if (found == lights.end())
        return;
    lights.erase(found);
    Ogre::SceneNode* node = light->getParentSceneNode();
    light->detachFromParent();
    if (node)
        sceneManager->destroySceneNode(node);
    sceneManager->destroyLight(light);
}

void Scene::destroyLights()
{
    while (!lights.empty())
        destroyLight(lights.back());
}

void Scene::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    for (CameraRig* rig : cameraRigs)
    {
        rig->getCurrentHandler()->update();
        if (rig->veil && rig->veil->getAlpha() > 0.0f)
            rig->placeVeil();
    }
}

void Scene::updateSoundListener(bool updateRigs)
{
    if (updateRigs)
        for (CameraRig* rig : cameraRigs)
            rig->update();
    CameraRig* first = getFirstCameraRig();
    if (!first)
        return;
    const CameraHandler* handler = first->getCurrentHandler();
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->setListener(handler->position, handler->orientation, handler->velocity);
}

void Scene::renderAllQueues()
{
    sceneManager->clearSpecialCaseRenderQueues();
    sceneManager->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);
}

void Scene::renderOnlyTopQueues()
{
    for (int group : {90, 95, 100, 101, 105})
        sceneManager->addSpecialCaseRenderQueue(static_cast<Ogre::uint8>(group));
    sceneManager->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_INCLUDE);
}

Ogre::SceneNode* Scene::getRootSceneNode() const
{
    return sceneManager->getRootSceneNode();
}
