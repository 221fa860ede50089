#pragma once
// Holds one ray scene query of the graphics manager's first scene for the life of a play state:
// an empty ray, every query bit, sorted by distance with at most four results.

namespace Ogre
{
class RaySceneQuery;
class SceneManager;
}

class RayQueryHolder
{
public:
    // Without a graphics manager or a scene the holder holds nothing.
    RayQueryHolder();
    // Hands the query back to the scene manager that made it.
    ~RayQueryHolder();
    RayQueryHolder(const RayQueryHolder&) = delete;
    RayQueryHolder& operator=(const RayQueryHolder&) = delete;

    Ogre::RaySceneQuery* getQuery() const { return query; }

private:
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::RaySceneQuery* query = nullptr;
};
