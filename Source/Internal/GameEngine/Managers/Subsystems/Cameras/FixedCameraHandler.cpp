/*
 * Recomputes a rigid pose from the target slots on each render step, with no smoothing. The
 * orientation step also decides noLift, and since it runs after the position step, a change moves
 * the camera only on the next render step.
 */
#include "GameEngine/Managers/Subsystems/Cameras/FixedCameraHandler.h"

FixedCameraHandler::FixedCameraHandler(CameraMount* mount) : AdvancedCameraHandler(mount)
{
    modeName = "Fixed";
    FixedCameraHandler::reset();
}

void FixedCameraHandler::reset()
{
    AdvancedCameraHandler::reset();
    noLift = false;
}

void FixedCameraHandler::resetKeepingView()
{
    AdvancedCameraHandler::resetKeepingView();
    noLift = false;
}

Ogre::Vector3 FixedCameraHandler::computePosition()
{
    const Ogre::Vector3 up = noLift ? Ogre::Vector3::ZERO : targetUp();
    return targetPoints[0] + (up + 5.0f * framingDirection()) * distanceFactor;
}

Ogre::Quaternion FixedCameraHandler::computeOrientation()
{
    return lookAt(targetUp());
}

void FixedCameraHandler::updatePosition()
{
    if (!isRenderStep())
        return;
    const Ogre::Vector3 oldPosition = position;
    position = computePosition();
    updateVelocity(oldPosition);
}

void FixedCameraHandler::updateOrientation()
{
    if (!isRenderStep())
        return;
    const float spin = getTargetAngularVelocity().length();
    // Two thresholds prevent flicker: the lift goes above a spin of 5 and returns below 2, so at 3
    // the current state holds.
    if (!noLift && spin > 5.0f)
        noLift = true;
    else if (noLift && spin < 2.0f)
        noLift = false;
    orientation = computeOrientation();
}
