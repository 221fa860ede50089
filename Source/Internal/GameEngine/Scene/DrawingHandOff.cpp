#include "GameEngine/Scene/DrawingHandOff.h"

#include <OgreSceneManager.h>

#include <GL/gl.h>

DrawingHandOff& DrawingHandOff::instance()
{
    static DrawingHandOff handOff;
    return handOff;
}

void DrawingHandOff::attach(Ogre::SceneManager* sceneManager)
{
    if (sceneManager)
        sceneManager->addRenderObjectListener(this);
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
