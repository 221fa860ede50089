#pragma once
// The one 3D scene the game renders: an OGRE scene manager, at most two camera rigs with their
// viewports (full window, side by side or one above the other), the directional lights that
// states create, the stored fog and the background colour. It updates the rigs once per rendered
// frame, places the sound listener at the first rig's camera and moves rigs and positional
// lights when the world origin shifts.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace Ogre
{
class Light;
class SceneManager;
class SceneNode;
}

class CameraRig;

class Scene
{
public:
    static constexpr size_t maximumRigs = 2;

    explicit Scene(const std::string& name);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Deletes the rigs and the lights; fog, layoutMode and the render-queue restriction stay.
    virtual void clear();
    virtual void resetRigs();
    // Null (and nothing changed) when the scene already has two rigs.
    virtual CameraRig* addCameraRig(const std::string& name, int layout);
    virtual void shiftOrigin(const Ogre::Vector3& shift);

    CameraRig* getFirstCameraRig() const { return cameraRigs.empty() ? nullptr : cameraRigs.front(); }
    // 0 side by side, 1 one above the other; a single rig always fills the window.
    void layoutViewports(int layout);
    // Re-applies the last layout (after the window changed).
    void layoutViewports() { layoutViewports(layoutMode); }
    void setFullScreenCameraRig(CameraRig* rig);
    void setBackgroundColour(const Ogre::ColourValue& colour);
    void setFog(const Ogre::ColourValue& colour, float& density, float& start, float& end);
    Ogre::Light* createDirectionalLight(const std::string& lightName, const Ogre::Vector3& direction,
                                        const Ogre::ColourValue& colour);
    // Destroys one of the scene's lights with its node; a light the scene did not make is left.
    void destroyLight(Ogre::Light* light);
    void destroyLights();
    // The first directional or spot light takes the direction (nothing at all when it already
    // has it exactly); every further one is turned by the same rotation, so the lights keep their
    // arrangement. Point lights stay. Acts at once: callers keep to the scene-change rule.
    void setSunDirection(const Ogre::Vector3& direction);
    // A listed light's direction in the world.
    static Ogre::Vector3 getLightDirection(const Ogre::Light* light);
    // Per pass; acts on render steps only.
    void update();
    // Once per prepared frame: the rigs' updates (when asked), then the sound listener.
    void updateSoundListener(bool updateRigs);
    void renderAllQueues();
    void renderOnlyTopQueues();

    const std::string& getName() const { return name; }
    Ogre::SceneManager* getSceneManager() const { return sceneManager; }
    Ogre::SceneNode* getRootSceneNode() const;

    std::string name;
    int layoutMode = -1;
    int fogMode = 0;
    Ogre::ColourValue fogColour = Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f);
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    std::vector<CameraRig*> cameraRigs; // owned
    Ogre::SceneManager* sceneManager = nullptr;
    std::vector<Ogre::Light*> lights; // belong to the scene manager

private:
    void setViewport(CameraRig* rig, float left, float top, float width, float height);
};
