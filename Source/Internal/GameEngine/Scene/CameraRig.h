#pragma once
// The camera of one viewport of the scene: the CameraMount (camera and anchors), the eight camera
// handlers that can drive it (one current), and a veil, a plane hung just in front of the camera
// that screens fade in over the whole view.

#include <OgreMesh.h>
#include <OgreVector.h>

#include <array>
#include <memory>
#include <string>

namespace Ogre
{
class SceneManager;
class Viewport;
}

class CameraHandler;
class CameraMount;
class ModelObject;

class CameraRig
{
public:
    enum HandlerIndex
    {
        rolling = 0,
        fixed = 1,
        spectator = 2,
        manual = 3,
        free = 4,
        bare = 5,
        duo = 6,
        active = 7,
        handlerCount = 8
    };

    // Without a render window the rig has no viewport (the handlers still work).
    CameraRig(const std::string& name, Ogre::SceneManager* sceneManager);
    virtual ~CameraRig();
    CameraRig(const CameraRig&) = delete;
    CameraRig& operator=(const CameraRig&) = delete;

    virtual void resetHandlers();
    virtual void refreshHandlers();
    virtual void setTarget(ModelObject* object, bool activate);
    virtual void shiftOrigin(const Ogre::Vector3& shift);

    CameraHandler* getCurrentHandler() const { return handlers[static_cast<size_t>(currentIndex)].get(); }
    CameraHandler* getHandler(int index) const { return handlers.at(static_cast<size_t>(index)).get(); }
    // -1 steps to the next mode; 0 to 7 select one. The new mode takes over the pose.
    void setCameraHandler(int index);
    // Render steps only: the current handler's update, then the veil while it shows.
    void update();
    // Hangs the veil 0.0505 units in front of the camera, facing it.
    void placeVeil();
    // The viewport's actual width / height, given to the camera.
    void refreshAspectRatio();
    // Back to the standard vertical field of view of 1.22 radians, whatever the aspect ratio.
    void resetFieldOfView();

    std::string name;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Viewport* viewport = nullptr;
    CameraMount* mount = nullptr; // owned
    int currentIndex = 0;
    int previousIndex = 0;
    std::array<std::unique_ptr<CameraHandler>, handlerCount> handlers;
    Ogre::MeshPtr veilMesh;
    ModelObject* veil = nullptr; // owned

private:
    void createCamera(const std::string& cameraName);
    void createVeil(const std::string& veilName);
    void resetVeil();
};
