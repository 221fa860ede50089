#pragma once
// Draws many entities of a few meshes in hardware-instanced batches: one draw per mesh, level of
// detail and material look instead of one per entity. The entities handed to it stay whole scene
// objects (nodes, bounds, queries, materials) but the scene manager no longer queues them; each
// frame the instancer culls them against the camera, picks their level of detail as the entity
// would, and draws those whose material is a plain lit, textured pass through a shader that
// takes each entity's world matrix and alpha from an instance buffer. An entity whose material
// is anything else at the moment (a flash, a colour of its own) is queued as the entity itself,
// so nothing is ever left undrawn. Fading entities draw in a blended batch of their own, sorted
// far to near.
//
// Threads: attaching, add and remove are scene changes, made while the render thread is idle; the
// render thread reads the list while it builds its queues. The list is guarded by entitiesLock.
// Whatever is still queued for the instancer is dropped when it is deleted.

#include <OgreMovableObject.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Ogre
{
class Camera;
class Entity;
class SceneManager;
}

class EntityInstancer : public Ogre::MovableObject
{
public:
    // For the entities of the scene manager; drawn once attachToScene has hung it under the
    // root node.
    explicit EntityInstancer(Ogre::SceneManager* sceneManager);
    ~EntityInstancer() override;
    EntityInstancer(const EntityInstancer&) = delete;
    EntityInstancer& operator=(const EntityInstancer&) = delete;

    // True when the render system can draw instanced batches (instance data in vertex buffers and
    // GLSL programs). Without it add does nothing and the entities draw as before.
    static bool isSupported();

    void attachToScene();
    // The entity is drawn by the instancer from the next frame on (the scene manager skips it).
    void add(Ogre::Entity* entity);
    // The scene manager draws the entity again.
    void remove(Ogre::Entity* entity);
    void removeAll();
    // Lets go of the entities without touching them: their scene manager has gone, and took them.
    void forgetEntities();
    size_t getEntityCount() const;
    Ogre::SceneManager* getSceneManager() const { return sceneManager; }

    // What the last queue built held: instanced batches, the entities they drew, and the entities
    // queued on their own (not batchable at that moment).
    struct FrameCounts
    {
        size_t batches = 0;
        size_t instances = 0;
        size_t singles = 0;
    };
    FrameCounts getLastFrameCounts() const;

    const Ogre::String& getMovableType() const override;
    const Ogre::AxisAlignedBox& getBoundingBox() const override;
    Ogre::Real getBoundingRadius() const override;
    void _notifyCurrentCamera(Ogre::Camera* camera) override;
    void _updateRenderQueue(Ogre::RenderQueue* queue) override;
    void visitRenderables(Ogre::Renderable::Visitor* visitor, bool debugRenderables) override;

private:
    struct Batches; // the batches by mesh, level of detail and look; render thread only


    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Camera* camera = nullptr; // the camera of the queue being built (render thread)
    mutable std::mutex entitiesLock;
    std::vector<Ogre::Entity*> entities; // guarded by entitiesLock
    std::unique_ptr<Batches> batches;
    FrameCounts lastCounts; // guarded by entitiesLock
};
