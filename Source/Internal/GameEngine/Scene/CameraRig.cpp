/*
 * Builds and drives the view of one viewport: a camera mount, eight interchangeable handlers that
 * steer it and a plane that can veil the picture. The mount is made first because the handlers are
 * built on it. In a render step the current handler updates, then a visible veil is hung from the
 * pose the mount holds. Targets and origin shifts go to the whole set of handlers, so a later
 * change of mode finds them up to date.
 */
#include "GameEngine/Scene/CameraRig.h"

#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Cameras/ActiveCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/BareCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/DuoCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/FixedCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/FreeCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/ManualCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/RollingCameraHandler.h"
#include "GameEngine/Managers/Subsystems/Cameras/ObserverCameraHandler.h"
#include "GameEngine/Scene/CameraMount.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreRenderWindow.h>
#include <OgreSubMesh.h>
#include <OgreViewport.h>

namespace
{
// Ogre takes w, x, y, z: w = 0 and y = 1 make a turn of 180 degrees about Y.
const Ogre::Quaternion halfTurnY(0.0f, 0.0f, 1.0f, 0.0f);
const Ogre::ColourValue veilDiffuse(1.0f, 1.0f, 1.0f);
const Ogre::ColourValue veilEmissive(0.05f, 0.05f, 0.05f);
}

CameraRig::CameraRig(const std::string& name, Ogre::SceneManager* sceneManager)
    : name(name), sceneManager(sceneManager)
{
    createCamera("Camera" + name);
    handlers[rolling] = std::make_unique<RollingCameraHandler>(mount);
    handlers[fixed] = std::make_unique<FixedCameraHandler>(mount);
    handlers[spectator] = std::make_unique<SpectatorCameraHandler>(mount);
    handlers[manual] = std::make_unique<ManualCameraHandler>(mount);
    handlers[free] = std::make_unique<FreeCameraHandler>(mount);
    handlers[bare] = std::make_unique<BareCameraHandler>(mount);
    handlers[duo] = std::make_unique<DuoCameraHandler>(mount);
    handlers[active] = std::make_unique<ActiveCameraHandler>(mount);
    createVeil("Veil" + name);
}

CameraRig::~CameraRig()
{
    // The handlers were given the mount and the viewport draws through its camera, so both go
    // before the mount is deleted.
    delete veil;
    veil = nullptr;
    if (veilMesh)
        Ogre::MeshManager::getSingleton().remove(veilMesh);
    for (std::unique_ptr<CameraHandler>& handler : handlers)
        handler.reset();
    if (viewport)
    {
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        // A window identifies its viewports by Z order, not by pointer.
        if (graphics && graphics->renderWindow)
            graphics->renderWindow->removeViewport(viewport->getZOrder());
        viewport = nullptr;
    }
    delete mount;
    mount = nullptr;
    veilMesh.reset();
}

void CameraRig::createCamera(const std::string& cameraName)
{
    mount = new CameraMount(sceneManager, cameraName);
    mount->applyPose(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // A rig without a camera or window stops here with a posed mount and a null viewport, which
    // the later methods check for.
    if (!mount->camera || !graphics || !graphics->renderWindow)
        return;
    Ogre::RenderWindow* window = graphics->renderWindow;
    // The count of viewports serves as Z order: with viewports at 0 and 1 the new one gets 2 and
    // is drawn after them.
    viewport = window->addViewport(mount->camera, static_cast<int>(window->getNumViewports()), 0.0f, 0.0f, 1.0f, 1.0f);
    refreshAspectRatio();
    viewport->setBackgroundColour(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    viewport->setShadowsEnabled(graphics->shadowsEnabled);
    // Cleared every frame: without a compositor chain that clears, an uncleared viewport keeps
    // the previous frames' pixels and smears every moving object.
    viewport->setClearEveryFrame(true, Ogre::FBT_COLOUR | Ogre::FBT_DEPTH);
}

void CameraRig::resetFieldOfView()
{
    if (!mount)
        return;
    // The aspect's correction factor k cancels out: k x (1.22 / k).
    const float a = mount->getAspectRatio();
    // At aspect 1.25 k is 1.36366, at 1.7777801 it is 1; the product is 1.22 in both cases, apart
    // from rounding.
    const float k = 1.36366f - (a - 1.25f) * 0.26366f / 0.5277801f;
    mount->setFieldOfView(k * (CameraMount::defaultFieldOfView / k));
}

void CameraRig::refreshAspectRatio()
{
    if (!viewport || !mount)
        return;
    viewport->_updateDimensions();
    // A window with no height keeps the last ratio instead of dividing by zero; 1280 x 720 gives
    // about 1.778.
    if (viewport->getActualHeight() > 0)
        mount->setAspectRatio(static_cast<float>(viewport->getActualWidth()) /
                              static_cast<float>(viewport->getActualHeight()));
}

void CameraRig::createVeil(const std::string& veilName)
{
    if (!sceneManager)
        return;
    try
    {
        // The plane lies in its local XY plane with its normal along -Z, which placeVeil relies on
        // when it turns the veil.
        veilMesh = Ogre::MeshManager::getSingleton().createPlane(
            veilName, "General", Ogre::Plane(Ogre::Vector3(0.0f, 0.0f, -1.0f), 0.0f), 64.0f, 64.0f, 32, 32, true, 1,
            1.0f, 1.0f, Ogre::Vector3::UNIT_Y);
        if (!Ogre::MaterialManager::getSingleton().resourceExists("Compass", "General"))
            logLine("Material \"Compass\" not found; the veil of rig " + name + " uses OGRE's default", 1);
        veilMesh->getSubMesh(0)->setMaterialName("Compass", "General");
    }
    catch (const Ogre::Exception& exception)
    {
        // A failure leaves veil null; resetVeil, update and placeVeil then skip it and the rig
        // works without one.
        logLine("Veil of rig " + name + " not made: " + exception.getDescription(), 1);
        veilMesh.reset();
        return;
    }
    veil = new ModelObject(veilName, Ogre::Vector3::UNIT_SCALE, nullptr, Ogre::Vector3::ZERO,
                           Ogre::Quaternion::IDENTITY);
    resetVeil();
}

void CameraRig::resetVeil()
{
    if (!veil)
        return;
    // At alpha 0 update stops moving the veil, until something raises the alpha again.
    veil->setAlpha(0.0f);
    veil->setColours(veilDiffuse, veilEmissive, nullptr, false);
}

void CameraRig::resetHandlers()
{
    for (std::unique_ptr<CameraHandler>& handler : handlers)
        handler->reset();
    // Back to the rolling handler; refreshHandlers differs in leaving both indices alone.
    currentIndex = previousIndex = 0;
    if (mount && mount->anchors[3])
        mount->anchors[3]->setAlpha(1.0f);
    resetVeil();
}

void CameraRig::refreshHandlers()
{
    for (std::unique_ptr<CameraHandler>& handler : handlers)
        handler->resetKeepingView();
    if (mount && mount->anchors[3])
        mount->anchors[3]->setAlpha(1.0f);
    resetVeil();
}

void CameraRig::setTarget(ModelObject* object, bool activate)
{
    // isTargetless must be asked first: only a handler that takes targets may be cast to
    // AdvancedCameraHandler.
    for (std::unique_ptr<CameraHandler>& handler : handlers)
        if (!handler->isTargetless())
            static_cast<AdvancedCameraHandler*>(handler.get())->setTarget(0, object);
    if (activate)
        for (std::unique_ptr<CameraHandler>& handler : handlers)
            handler->activate();
    // Placed even while transparent, since update moves the veil only when its alpha is above 0.
    placeVeil();
}

void CameraRig::shiftOrigin(const Ogre::Vector3& shift)
{
    for (std::unique_ptr<CameraHandler>& handler : handlers)
    {
        handler->shiftOrigin(shift);
        if (!handler->isTargetless())
        {
            auto* advanced = static_cast<AdvancedCameraHandler*>(handler.get());
            // Stored target points are world positions, so they must move by the same shift as the
            // handler.
            advanced->targetPoints[0] += shift;
            advanced->targetPoints[1] += shift;
        }
    }
}

void CameraRig::setCameraHandler(int index)
{
    // Stepping wraps round: from 7, (7 + 1) % 8 gives 0. An index such as 8 or -2 is logged and
    // changes nothing.
    const int next = index == -1 ? (currentIndex + 1) % handlerCount : index;
    if (next < 0 || next >= handlerCount)
    {
        logLine("Camera mode " + std::to_string(index) + " does not exist; rig " + name + " keeps its mode", 1);
        return;
    }
    previousIndex = currentIndex;
    // Fetched before currentIndex changes, because getCurrentHandler reads it. Velocities are
    // copied along with the pose so that motion carries over to the new mode.
    CameraHandler* previous = getCurrentHandler();
    currentIndex = next;
    CameraHandler* current = getCurrentHandler();
    current->position = previous->position;
    current->orientation = previous->orientation;
    current->velocity = previous->velocity;
    current->angularVelocity = previous->angularVelocity;
}

void CameraRig::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    // The handler goes first, so the veil is placed from the mount's pose after this step's
    // update.
    getCurrentHandler()->update();
    if (veil && veil->getAlpha() > 0.0f)
        placeVeil();
}

void CameraRig::placeVeil()
{
    if (!veil || !mount)
        return;
    const Ogre::Quaternion q = mount->getCameraOrientation();
    const Ogre::Vector3 p = mount->getCameraPosition();
    Ogre::Vector3 d = q * Ogre::Vector3(0.0f, 0.0f, -1.0f);
    if (d.length() > 0.0f)
        d.normalise();
    // With p at the origin and q the identity the veil sits at (0, 0, -0.0505). The half turn
    // points its local -Z normal back along +Z, against d.
    veil->setNodePosition(p + 0.0505f * d);
    veil->setNodeOrientation(q * halfTurnY);
}
