/*
 * Feeds two target slots into the camera pose and supplies the vector steps from which the derived
 * modes build position and orientation. Each update copies the target objects' transforms into the
 * slots, then lets the base class run the derived position and orientation steps, add the shake
 * and write the pose. Both resets empty the slots, so updates do nothing until a first target is
 * set again.
 */
#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"

#include "GameEngine/Physics/PhysicalObject.h"
#include "GameEngine/Scene/CameraMount.h"

#include <OgreMath.h>

#include <algorithm>

AdvancedCameraHandler::AdvancedCameraHandler(CameraMount* mount) : CameraHandler(mount)
{
    modeName = "Advanced";
    for (std::vector<CameraTrackPoint>& list : trackLists)
        list.reserve(reservedTrackPoints);
    clearSlots();
    followTargets = true;
    distanceFactor = 1.0f;
    refreshTargets();
}

// Drops the target pointers without calling onTargetChanged. Clearing the track lists keeps their
// reserved capacity.
void AdvancedCameraHandler::clearSlots()
{
    targets = {nullptr, nullptr};
    targetPoints = {Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    targetOrientations = {Ogre::Quaternion::IDENTITY, Ogre::Quaternion::IDENTITY};
    targetScales = {1.0f, 1.0f};
    clearTrackPoints();
}

// The refresh comes first because initPosition and initOrientation, called by the base, read the
// slots.
void AdvancedCameraHandler::activate()
{
    refreshTargets();
    CameraHandler::activate();
}

void AdvancedCameraHandler::reset()
{
    CameraHandler::reset();
    followTargets = true;
    distanceFactor = 1.0f;
    clearSlots();
}

// Unlike reset, leaves followTargets and viewKind as they are.
void AdvancedCameraHandler::resetKeepingView()
{
    CameraHandler::resetKeepingView();
    distanceFactor = 1.0f;
    clearSlots();
}

void AdvancedCameraHandler::update()
{
    // Without a first target even the shake and the write to the mount are skipped, so the
    // handler's pose stays as it is.
    if (!targets[0])
        return;
    refreshTargets();
    CameraHandler::update();
}

void AdvancedCameraHandler::initPosition()
{
    position = computePosition();
}

void AdvancedCameraHandler::initOrientation()
{
    orientation = targetOrientations[0];
}

// Stores the pointer and notifies the mode; the slot's point, orientation and scale follow at the
// next refreshTargets.
void AdvancedCameraHandler::setTarget(size_t i, ModelObject* object)
{
    targets.at(i) = object;
    onTargetChanged();
}

Ogre::Vector3 AdvancedCameraHandler::getTargetLinearVelocity() const
{
    PhysicalObject* body = targets[0] ? targets[0]->asPhysicalObject() : nullptr;
    return body ? body->getLinearVelocity() : Ogre::Vector3::ZERO;
}

Ogre::Vector3 AdvancedCameraHandler::getTargetAngularVelocity() const
{
    PhysicalObject* body = targets[0] ? targets[0]->asPhysicalObject() : nullptr;
    return body ? body->getAngularVelocity() : Ogre::Vector3::ZERO;
}

void AdvancedCameraHandler::clearTrackPoints()
{
    for (std::vector<CameraTrackPoint>& list : trackLists)
        list.clear();
}

// With followTargets off, points written through setTargetPosition stay in force; an empty slot
// likewise keeps its last values.
void AdvancedCameraHandler::refreshTargets()
{
    if (!followTargets)
        return;
    for (size_t i = 0; i < 2; ++i)
        if (targets[i])
        {
            targetPoints[i] = targets[i]->getWorldPosition();
            targetOrientations[i] = targets[i]->getWorldOrientation();
            targetScales[i] = targets[i]->getMaxScale();
        }
}

namespace
{
// A zero vector comes back as zero, so coincident target points give a zero direction.
Ogre::Vector3 normalisedIfLong(Ogre::Vector3 v)
{
    if (v.length() > 0.0f)
        v.normalise();
    return v;
}

Ogre::Quaternion fromAxes(const Ogre::Vector3& x, const Ogre::Vector3& y, const Ogre::Vector3& z)
{
    return Ogre::Quaternion(x, y, z);
}
}

// Points from the looked-at point back to the framed one, against the view direction, so adding it
// moves the camera away.
Ogre::Vector3 AdvancedCameraHandler::framingDirection() const
{
    return normalisedIfLong(targetPoints[0] - targetPoints[1]);
}

Ogre::Vector3 AdvancedCameraHandler::targetUp() const
{
    return normalisedIfLong(targetOrientations[0].yAxis());
}

float AdvancedCameraHandler::targetSpeed() const
{
    return getTargetLinearVelocity().length();
}

// With point 0 at the origin, point 1 at (0, 0, 20), up +Y and a distance factor of 2, the result
// is (0, 2, -10).
Ogre::Vector3 AdvancedCameraHandler::liftedFraming() const
{
    return targetPoints[0] + (targetUp() + 5.0f * framingDirection()) * distanceFactor;
}

Ogre::Quaternion AdvancedCameraHandler::lookAt(const Ogre::Vector3& up) const
{
    const Ogre::Vector3 z = normalisedIfLong(targetPoints[1] - targetPoints[0]);
    // Removes the part of up that lies along the view, leaving y at a right angle to z.
    const Ogre::Vector3 y = normalisedIfLong(up - up.dotProduct(z) * z);
    const Ogre::Vector3 x = normalisedIfLong(y.crossProduct(z));
    return fromAxes(x, y, z);
}

Ogre::Quaternion AdvancedCameraHandler::lookAtWorldUp() const
{
    const Ogre::Vector3 z = normalisedIfLong(targetPoints[1] - targetPoints[0]);
    // The cross product with world up makes x horizontal, which keeps the view free of roll.
    const Ogre::Vector3 x = normalisedIfLong(Ogre::Vector3::UNIT_Y.crossProduct(z));
    const Ogre::Vector3 y = normalisedIfLong(z.crossProduct(x));
    return fromAxes(x, y, z);
}

void AdvancedCameraHandler::updateVelocity(const Ogre::Vector3& oldPosition)
{
    const float dt = renderStepSeconds();
    // A step of zero length keeps the last velocity instead of dividing by zero.
    if (dt > 0.0f)
        velocity = (position - oldPosition) / dt;
}

void AdvancedCameraHandler::applySpeedFieldOfView(float speed)
{
    if (!mount)
        return;
    const float aspect = mount->getAspectRatio();
    // Falls linearly from 1.36366 at aspect 1.25 to about 1.1 at 16:9, so narrower screens get a
    // larger angle. At 16:9 a resting target gives about 77 degrees, and from speed 200 on the cap
    // of 90 gives about 99.
    const float factor = 1.36366f - (aspect - 1.25f) * 0.26365995f / 0.52778006f;
    const float degrees = std::min(90.0f, 70.0f + 0.1f * speed);
    mount->setFieldOfView(factor * degrees * Ogre::Math::PI / 180.0f);
}
