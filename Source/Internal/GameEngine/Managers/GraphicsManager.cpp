/*
 * Does the logic thread's share of the graphics work: it finds and resets scenes, attaches
 * objects, collects debug lines, reacts to the graphics keys and ends the render thread. Root node
 * attachments and debug lines that arrive while a frame is being drawn go to the delayed-function
 * queue and run later through the same code as the direct path. Scene services look up the current
 * scene at each call and do nothing, or return null, when there is none. The destructor depends on
 * its order: settle the frame, finish the screenshots, then stop the render thread.
 */
#include "GameEngine/Managers/GraphicsManager.h"

#include "GameEngine/DelayedFunction.h"
#include "GameEngine/DelayedFunctionQueue.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/NotificationLog.h"
#include "GameEngine/Managers/OverlayManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/RouteAnimator.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Input/InputAction.h"
#include "GameEngine/Managers/Subsystems/CompositorController.h"
#include "GameEngine/Managers/Subsystems/GlContextHandOver.h"
#include "GameEngine/Managers/Subsystems/MaterialColourManager.h"
#include "GameEngine/Managers/Subsystems/ScreenEffects.h"
#include "GameEngine/Scene/Scene.h"
#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"

#include <LinearMath/btIDebugDraw.h>
#include <OgreCompositorManager.h>
#include <OgreControllerManager.h>
#include <OgreManualObject.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSceneQuery.h>
#include <OgreTexture.h>

namespace
{
// Both names are fixed because clearDebugLines finds the objects again by name, so a scene manager
// holds one set of debug lines at a time.
const char* const debugLinesName = "3DLines";
const char* const debugLinesNodeName = "3DLinesNode";

// Attaches or detaches a movable object at the current scene's root node once the render
// thread is idle.
class RootNodeAttachment : public DelayedFunction
{
public:
    RootNodeAttachment(Ogre::MovableObject* object, bool attach) : object(object), attach(attach) {}
    int getType() const override { return attach ? 18 : 19; }
    void* getObject() const override { return object; }
    void execute() override
    {
        // The scene is looked up when the call runs, not when it was queued, so the object goes to
        // whichever scene is current then. The object has to live until that moment.
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
        if (!scene)
            return;
        if (attach)
            scene->getRootSceneNode()->attachObject(object);
        else
            scene->getRootSceneNode()->detachObject(object);
    }

private:
    Ogre::MovableObject* object;
    bool attach;
};

bool sceneChangesDeferred()
{
    // Without a clock nothing counts as deferred, and changes are made at once.
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock && !clock->renderIdle;
}

// One physics debug line that arrived while a frame was being drawn; it joins the lists once
// the render thread is idle, and queues itself again while it is not.
class DebugLineFunction : public DelayedFunction
{
public:
    DebugLineFunction(const Ogre::Vector3& from, const Ogre::Vector3& to, const Ogre::ColourValue& fromColour,
                      const Ogre::ColourValue& toColour)
        : from(from), to(to), fromColour(fromColour), toColour(toColour)
    {
    }
    int getType() const override { return 23; }
    void execute() override
    {
        if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
            graphics->addDebugLine(from, to, fromColour, toColour);
    }

private:
    Ogre::Vector3 from;
    Ogre::Vector3 to;
    Ogre::ColourValue fromColour;
    Ogre::ColourValue toColour;
};
}

void GraphicsManager::addDebugLine(const Ogre::Vector3& from, const Ogre::Vector3& to,
                                   const Ogre::ColourValue& fromColour, const Ogre::ColourValue& toColour)
{
    if (sceneChangesDeferred())
    {
        // Without a queue the line is dropped, since the lists must not change while a frame is
        // being drawn.
        if (DelayedFunctionQueue* queue = Singleton<DelayedFunctionQueue>::instance)
            queue->push(new DebugLineFunction(from, to, fromColour, toColour));
        return;
    }
    // Line n takes entries 2n and 2n + 1 in both lists, so the lists have to grow together for
    // each colour to stay with its vertex.
    debugLineVertices.push_back(from);
    debugLineVertices.push_back(to);
    debugLineColours.push_back(fromColour);
    debugLineColours.push_back(toColour);
}

void SceneListenerList::clear()
{
    for (SceneListener* listener : listeners)
        delete listener;
    listeners.clear();
}

bool GraphicsManager::gpuWorkAllowedHere()
{
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    return !graphics || graphics->glContext->allowsGpuWorkHere();
}

GraphicsManager::GraphicsManager() : glContext(std::make_unique<GlContextHandOver>())
{
    // The kind is the index into both vectors, and their getters do no range check, so both get
    // all four entries here. A set stays null until its chain object is made.
    chainFreeMasks.resize(4);
    chainSets.resize(4, nullptr);
    // Frame-time dependent OGRE animations and the clock's step decision read the render state.
    if (GameClock* clock = Singleton<GameClock>::instance)
        clock->renderStateSource = &renderState;
}

GraphicsManager* GraphicsManager::getGraphicsManager()
{
    return Singleton<GraphicsManager>::instance;
}

GraphicsManager::~GraphicsManager()
{
    // The frame in progress has to end first, because the steps below take apart what it draws
    // with.
    syncWithRenderThread();
    // Screenshot jobs use this object and OGRE: none may outlive them, so every job's thread is
    // joined, not only counted down (a job still releases its locks after its count).
    waitForScreenshots();
    joinScreenshotThreads(true);

    logLine("Used BillboardChains");
    const char* const kindLabels[4] = {"Short:            ", "Long:             ", "Short Turbulence: ",
                                       "Long Turbulence:  "};
    // A mask has one bit for each chain of its kind, used or free, so its size is the number of
    // chains the pool holds at the end. The labels follow the order of the kinds.
    for (size_t kind = 0; kind < 4; ++kind)
        logLine(kindLabels[kind] + std::to_string(chainFreeMasks[kind].size()));

    if (renderThread)
    {
        // The render thread tears OGRE down itself (with the context current) and deletes Root.
        glContext->endTurn();
        {
            // Although the flag is atomic, it is set under the mutex so that the notification
            // cannot fall between the render thread's check of the flag and the start of its wait.
            std::lock_guard<std::mutex> lock(frameRequestMutex);
            shutdownRequested = true;
        }
        frameRequestCondition.notify_all();
        // The join has to come before the reset, as destroying a thread object that is still
        // joinable ends the program. It also keeps the members alive until the render thread has
        // stopped using them.
        renderThread->join();
        renderThread.reset();
    }
    setRenderState(RenderState::NoRenderThread);

    if (Singleton<NotificationLog>::instance)
        Singleton<NotificationLog>::destroy();

    // The clock holds a pointer to a member of this object, which would dangle after destruction.
    // It is cleared only if it still points here, so a pointer set by another manager stays.
    if (GameClock* clock = Singleton<GameClock>::instance)
        if (clock->renderStateSource == &renderState)
            clock->renderStateSource = nullptr;
}

Scene* GraphicsManager::getCurrentScene() const
{
    // The index counts positions in a map sorted by scene address, so adding or removing a scene
    // at a lower address changes which scene it names. An empty map gives null even for index 0.
    if (currentSceneIndex < 0 || static_cast<size_t>(currentSceneIndex) >= scenes.size())
        return nullptr;
    auto entry = scenes.begin();
    std::advance(entry, currentSceneIndex);
    return entry->first;
}

SceneListenerList* GraphicsManager::findSceneListeners(Ogre::SceneNode* rootNode) const
{
    for (const auto& entry : scenes)
        if (entry.first->getRootSceneNode() == rootNode)
            return entry.second;
    return nullptr;
}

Ogre::SphereSceneQuery* GraphicsManager::getSphereQuery(float radius, const Ogre::Vector3& centre)
{
    Scene* scene = getCurrentScene();
    if (!scene)
        return nullptr;
    // One query object is made on first use and aimed anew at each call, so a caller has to be
    // done with the result before the next call moves the sphere. Mask 4 limits the hits to
    // objects whose query flags contain that bit.
    const Ogre::Sphere sphere(centre, radius);
    if (!sphereQuery)
        sphereQuery = scene->getSceneManager()->createSphereQuery(sphere, 4);
    else
    {
        sphereQuery->setQueryMask(4);
        sphereQuery->setSphere(sphere);
    }
    return sphereQuery;
}

void GraphicsManager::resetScenes()
{
    storedColour = Ogre::ColourValue::White;
    // The render thread must have let go of the scenes before anything is removed. The debug lines
    // go first, while their objects can still be found by name, and the chain pools are repaired
    // after the scenes are cleared.
    syncWithRenderThread();
    clearDebugLines();
    for (auto& entry : scenes)
        entry.first->clear();
    restoreChainPools();
    if (routeAnimator)
        routeAnimator->reset();
    if (compositorController)
    {
        // The argument limits the unloading to compositors that can be loaded again.
        Ogre::CompositorManager::getSingleton().unloadAll(true);
        compositorController->forgetGlowInstances();
    }
    if (materialColourManager)
    {
        materialColourManager->clearRecordedNames();
        materialColourManager->destroyColourTextures();
        materialColourManager->clearColouredMaterials();
    }
    if (screenEffects)
        screenEffects->setFlashAlpha(0.0f);
}

void GraphicsManager::refreshScenes()
{
    for (auto& entry : scenes)
        entry.first->resetRigs();
}

void GraphicsManager::attachToRootNode(Ogre::MovableObject* object)
{
    // Both paths use the same action class: queued here, or run on the spot as a temporary below.
    if (sceneChangesDeferred() && Singleton<DelayedFunctionQueue>::instance)
    {
        Singleton<DelayedFunctionQueue>::instance->push(new RootNodeAttachment(object, true));
        return;
    }
    RootNodeAttachment(object, true).execute();
}

void GraphicsManager::detachFromRootNode(Ogre::MovableObject* object)
{
    if (sceneChangesDeferred() && Singleton<DelayedFunctionQueue>::instance)
    {
        Singleton<DelayedFunctionQueue>::instance->push(new RootNodeAttachment(object, false));
        return;
    }
    RootNodeAttachment(object, false).execute();
}

void GraphicsManager::update()
{
    InputManager* input = Singleton<InputManager>::instance;
    if (!input)
        return;
    auto pressed = [input](int action) { return input->action(action).wasPressedSinceFrame(); };
    // The parameters come in the order glow type, glow family, screen filter, which is why the
    // action numbers run 25, 27, 26.
    applyGraphicsKeys(pressed(InputManager::debugOverlayAction), pressed(InputManager::screenshotAction),
                      pressed(25), pressed(27), pressed(26));
}

bool GraphicsManager::applyGraphicsKeys(bool debugOverlayKey, bool screenshotKey, bool glowTypeKey, bool glowFamilyKey,
                                        bool screenFilterKey)
{
    if (debugOverlayKey && overlayManager)
    {
        const bool shown = !overlayManager->isOverlayVisible(0);
        overlayManager->setOverlayVisible(0, shown);
        // With the debug overlay the physics world outlines its bodies and shows its contacts.
        if (PhysicsManager* physics = Singleton<PhysicsManager>::instance)
            physics->setDebugMode(shown ? btIDebugDraw::DBG_DrawWireframe | btIDebugDraw::DBG_DrawContactPoints : 0);
    }
    if (screenshotKey)
        takeScreenshot(true, "", "..//Screenshots//", 1.0f);
    // The result reports compositor changes only, so it is false here even if the overlay was
    // toggled or a screenshot started.
    if (!compositorController)
        return false;

    bool changed = false;
    // Takes the controller method as a member pointer so that the three keys share the sound, the
    // effect and the changed flag. Keys pressed together each make their step, but the settings
    // are saved once.
    auto step = [&](bool pressed, void (CompositorController::*next)()) {
        if (!pressed)
            return;
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(70, Ogre::Vector3::ZERO, 1.0f);
        (compositorController->*next)();
        if (screenEffects)
        {
            // The effect is stopped first so that a second key press starts it afresh.
            screenEffects->stopEffect(4);
            screenEffects->startEffect(0.5f, 4, false);
        }
        changed = true;
    };
    step(glowTypeKey, &CompositorController::nextGlowType);
    step(glowFamilyKey, &CompositorController::nextGlowFamily);
    step(screenFilterKey, &CompositorController::nextScreenFilter);
    if (changed)
    {
        // The controller has already moved on, so its values are copied back before the settings
        // are applied and saved. Two names differ: the glow family is stored as qualityType and
        // the screen filter as visualStyleType.
        settings.glowType = compositorController->glowType;
        settings.qualityType = compositorController->glowFamily;
        settings.visualStyleType = compositorController->screenFilter;
        applySettings();
        saveSettings();
    }
    return changed;
}

void GraphicsManager::buildDebugLines()
{
    Scene* scene = getCurrentScene();
    if (debugLineVertices.empty() || !scene)
        return;
    Ogre::SceneManager* sceneManager = scene->getSceneManager();
    // OGRE throws on a name already in use, so clearDebugLines has to run between two builds.
    Ogre::ManualObject* lines = sceneManager->createManualObject(debugLinesName);
    lines->begin("LineMaterial", Ogre::RenderOperation::OT_LINE_LIST, "General");
    for (size_t i = 0; i < debugLineVertices.size(); ++i)
    {
        lines->position(debugLineVertices[i]);
        // The lists are public and may differ in length, so a vertex without a colour is drawn
        // white.
        lines->colour(i < debugLineColours.size() ? debugLineColours[i] : Ogre::ColourValue::White);
    }
    lines->end();
    Ogre::SceneNode* node = sceneManager->getRootSceneNode()->createChildSceneNode(debugLinesNodeName);
    node->attachObject(lines);
}

void GraphicsManager::clearDebugLines()
{
    // buildDebugLines makes no objects without vertices, so an empty list means there is nothing
    // to remove. For the same reason the vertices may only be emptied after the objects are
    // destroyed.
    if (debugLineVertices.empty())
        return;
    if (Scene* scene = getCurrentScene())
    {
        Ogre::SceneManager* sceneManager = scene->getSceneManager();
        if (sceneManager->hasManualObject(debugLinesName))
            sceneManager->destroyManualObject(debugLinesName);
        if (sceneManager->hasSceneNode(debugLinesNodeName))
            sceneManager->destroySceneNode(debugLinesNodeName);
    }
    debugLineVertices.clear();
    debugLineColours.clear();
}

void GraphicsManager::stepRouteAnimator()
{
    if (!routeAnimator)
        return;
    // Each call performs one stage for the front route only, so starting a route and its first
    // update fall in separate calls.
    switch (routeAnimator->state)
    {
    case RouteAnimator::ready:
        if (!routeAnimator->routes.empty())
            routeAnimator->startRoute(routeAnimator->routes.front());
        break;
    case RouteAnimator::running:
        // An emptied list still reaches the animator, as a null route.
        routeAnimator->update(routeAnimator->routes.empty() ? nullptr : routeAnimator->routes.front());
        break;
    case RouteAnimator::finishing:
        if (!routeAnimator->routes.empty())
        {
            // The list holds plain pointers and owns the routes, so the front one is deleted
            // before its entry is removed. The stop call follows even when the list was already
            // empty.
            delete routeAnimator->routes.front();
            routeAnimator->routes.pop_front();
        }
        routeAnimator->stop();
        break;
    }
}
