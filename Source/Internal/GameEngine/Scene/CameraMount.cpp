/*
 * Carries one pose to an OGRE camera and a set of anchor models. applyPose stores the pose, then
 * passes it to the camera's node with an added half turn and to the anchors unchanged. Without a
 * scene manager there is no camera and no anchor, but pose, field of view and aspect ratio are
 * still stored and the getters answer from them.
 */
#include "GameEngine/Scene/CameraMount.h"

#include "GameEngine/Scene/ModelObject.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace
{
// Components are w, x, y, z, so this is 180 degrees about Y. An OGRE camera looks down its own -Z;
// the turn makes it look along the mount's +Z.
const Ogre::Quaternion halfTurnY(0.0f, 0.0f, 1.0f, 0.0f);
}

CameraMount::CameraMount(Ogre::SceneManager* sceneManager, const std::string& cameraName)
    : sceneManager(sceneManager)
{
    if (!sceneManager)
        return;
    camera = sceneManager->createCamera(cameraName);
    // The camera hangs from a node of its own at the root, so its pose is a world pose.
    sceneManager->getRootSceneNode()->createChildSceneNode()->attachObject(camera);
    const Ogre::Vector3 one = Ogre::Vector3::UNIT_SCALE;
    anchors[0] = new ModelObject("", one, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
    for (size_t index = 1; index < anchors.size(); ++index)
    {
        anchors[index] = new ModelObject("dummy0.mesh", one, nullptr, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        anchors[index]->setAlpha(1.0f);
    }
    refreshFieldOfView();
    camera->setNearClipDistance(0.05f);
    camera->setFarClipDistance(1.0e9f);
    camera->setPolygonMode(Ogre::PM_SOLID);
}

CameraMount::~CameraMount()
{
    for (ModelObject*& anchor : anchors)
    {
        delete anchor;
        anchor = nullptr;
    }
    if (camera && sceneManager)
    {
        // The node must be fetched before detaching, since a detached camera no longer has a
        // parent to ask.
        Ogre::SceneNode* node = camera->getParentSceneNode();
        camera->detachFromParent();
        if (node)
            sceneManager->destroySceneNode(node);
        sceneManager->destroyCamera(camera);
    }
}

void CameraMount::refreshFieldOfView()
{
    setFieldOfView(defaultFieldOfView);
}

void CameraMount::setFieldOfView(float radians)
{
    fieldOfView = radians;
    if (camera)
        camera->setFOVy(Ogre::Radian(radians));
}

float CameraMount::getAspectRatio() const
{
    return camera ? camera->getAspectRatio() : aspectRatio;
}

void CameraMount::setAspectRatio(float ratio)
{
    aspectRatio = ratio;
    if (camera)
        camera->setAspectRatio(ratio);
}

void CameraMount::applyPose(const Ogre::Vector3& newPosition, const Ogre::Quaternion& newOrientation)
{
    position = newPosition;
    orientation = newOrientation;
    if (camera)
    {
        Ogre::SceneNode* node = camera->getParentSceneNode();
        node->setPosition(newPosition);
        // The half turn stands on the right so that it acts about the mount's own Y axis, whatever
        // the mount's pitch or roll. The camera must still hang from its node here.
        node->setOrientation(newOrientation * halfTurnY);
    }
    for (ModelObject* anchor : anchors)
        if (anchor)
        {
            anchor->setNodePosition(newPosition);
            anchor->setNodeOrientation(newOrientation);
        }
}

Ogre::Vector3 CameraMount::getCameraPosition() const
{
    return camera ? camera->getParentSceneNode()->getPosition() : position;
}

Ogre::Quaternion CameraMount::getCameraOrientation() const
{
    // Both branches include the half turn, so the result differs from the orientation given to
    // applyPose and must not be fed back into it.
    return camera ? camera->getParentSceneNode()->getOrientation() : orientation * halfTurnY;
}
