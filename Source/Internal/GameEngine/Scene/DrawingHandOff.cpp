#include "GameEngine/Scene/DrawingHandOff.h"

#include "Platform/Platform.h"

#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <GL/gl.h>

DrawingHandOff& DrawingHandOff::instance()
{
    static DrawingHandOff handOff;
    return handOff;
}

void DrawingHandOff::attach(Ogre::SceneManager* sceneManager)
{
    if (!sceneManager)
        return;
    sceneManager->addRenderObjectListener(this);
    sceneManager->addListener(this);
}

void DrawingHandOff::notifyRenderSingleObject(Ogre::Renderable*, const Ogre::Pass*, const Ogre::AutoParamDataSource*,
                                              const Ogre::LightList*, bool)
{
    if (pieceMicroseconds <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFlush < std::chrono::microseconds(pieceMicroseconds))
        return;
    // The first object of a frame flushes too: the frame's clear then starts at once.
    glFlush();
    lastFlush = now;
    ++flushCount;
}

void DrawingHandOff::drawFrame(Ogre::Root& root)
{
    Ogre::RenderSystem* renderSystem = root.getRenderSystem();
    if (!renderSystem)
        return;
    if (!root._fireFrameStarted())
    {
        showWaitingFrame();
        return;
    }
    renderSystem->_updateAllRenderTargets(false);
    // No scene was culled (no view on a window): the windows still hold the waiting frame.
    showWaitingFrame();
    const bool goOn = root._fireFrameRenderingQueued();
    // The frame's last piece goes to the rasteriser now, to be filled while it waits.
    glFlush();
    frameWaiting = true;
    for (const auto& manager : root.getSceneManagers())
        manager.second->_handleLodEvents();
    if (goOn)
        root._fireFrameEnded();
}

void DrawingHandOff::showWaitingFrame()
{
    if (!frameWaiting)
        return;
    frameWaiting = false;
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (Ogre::RenderSystem* renderSystem = root ? root->getRenderSystem() : nullptr)
    {
        renderSystem->_swapAllRenderTargetBuffers();
        // Timed once, at the first frame only.
        if (firstFrameShownSeconds.load() == -1.0)
            firstFrameShownSeconds.store(Platform::secondsSinceProgramStart());
    }
}

void DrawingHandOff::postFindVisibleObjects(Ogre::SceneManager*, Ogre::SceneManager::IlluminationRenderStage,
                                            Ogre::Viewport*)
{
    showWaitingFrame();
}
