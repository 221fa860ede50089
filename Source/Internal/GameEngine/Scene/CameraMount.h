#pragma once
// The camera of a rig together with four anchor model objects that follow it everywhere, so that
// HUD and menu pieces can hang from the camera's pose. Anchor 0 is a bare scene node, anchors 1
// to 3 are invisible "dummy0.mesh" objects.
//
// A mount made without a scene manager has no camera and no anchors: the camera handlers then
// only keep their pose (the handlers' own tests use such a mount).

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <array>
#include <string>

namespace Ogre
{
class Camera;
class SceneManager;
}

class ModelObject;

class CameraMount
{
public:
    static constexpr float defaultFieldOfView = 1.22f;

    CameraMount(Ogre::SceneManager* sceneManager, const std::string& cameraName);
    virtual ~CameraMount();
    CameraMount(const CameraMount&) = delete;
    CameraMount& operator=(const CameraMount&) = delete;

    // Back to the standard vertical field of view of 1.22 radians.
    void refreshFieldOfView();
    void setFieldOfView(float radians);
    float getFieldOfView() const { return fieldOfView; }
    // The camera's aspect ratio (width / height); aspectRatio without a camera.
    float getAspectRatio() const;
    void setAspectRatio(float ratio);

    // Writes a handler's pose: the camera gets the orientation turned half a turn about its
    // local Y axis (an OGRE camera looks along -Z), the anchors get the orientation itself.
    void applyPose(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    Ogre::Vector3 getCameraPosition() const;
    Ogre::Quaternion getCameraOrientation() const;

    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Camera* camera = nullptr;
    std::array<ModelObject*, 4> anchors{}; // owned

    float fieldOfView = defaultFieldOfView;
    float aspectRatio = 1.25f;
    // The pose last applied (what the camera holds, without the half turn).
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
};
