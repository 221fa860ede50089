/*
 * Makes one sorted ray query on the current scene's manager at construction and destroys it
 * through that same manager, so the manager has to outlive the holder.
 */
#include "GameEngine/Scene/RayQueryHolder.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Scene/Scene.h"

#include <OgreException.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneQuery.h>

namespace
{
constexpr unsigned short maximumResults = 4;
}

RayQueryHolder::RayQueryHolder()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    Scene* scene = graphics ? graphics->getCurrentScene() : nullptr;
    if (!scene || !scene->getSceneManager())
        return;
    try
    {
        sceneManager = scene->getSceneManager();
        query = sceneManager->createRayQuery(Ogre::Ray(Ogre::Vector3::ZERO, Ogre::Vector3::ZERO), 0xFFFFFFFFu);
        query->setSortByDistance(true, maximumResults);
    }
    catch (const Ogre::Exception& error)
    {
        logLine("Ray query of the play state not made: " + error.getDescription(), 1);
        // A failed set-up is logged and leaves the holder empty: getQuery() then gives null, as it
        // does without a scene, so callers have to check it.
        query = nullptr;
    }
}

RayQueryHolder::~RayQueryHolder()
{
    if (query && sceneManager)
        sceneManager->destroyQuery(query);
}
