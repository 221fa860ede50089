/*
 * Places the camera at the rigid framing point plus a lag offset that grows with the target's
 * speed, then aims it from the target points alone. Both resets also restore the normal lag.
 */
#include "GameEngine/Managers/Subsystems/Cameras/ActiveCameraHandler.h"

ActiveCameraHandler::ActiveCameraHandler(CameraMount* mount) : AdvancedCameraHandler(mount)
{
    modeName = "Active";
    ActiveCameraHandler::reset();
}

void ActiveCameraHandler::reset()
{
    AdvancedCameraHandler::reset();
    setNormalLag();
}

void ActiveCameraHandler::resetKeepingView()
{
    AdvancedCameraHandler::resetKeepingView();
    setNormalLag();
}

void ActiveCameraHandler::updatePosition()
{
    if (!isRenderStep())
        return;
    const Ogre::Vector3 oldPosition = position;
    const float speed = targetSpeed();
    // Only the direction from the framing point to the last camera position is kept; the lag
    // length is lagFactor times speed, so 0.05 at speed 100 gives 5 units before distanceFactor.
    Ogre::Vector3 trail = position - liftedFraming();
    if (trail.length() > 0.0f)
        trail.normalise();
    position = targetPoints[0] + (lagFactor * speed * trail + 5.0f * framingDirection() + targetUp()) * distanceFactor;
    updateVelocity(oldPosition);
    applySpeedFieldOfView(speed);
}

void ActiveCameraHandler::updateOrientation()
{
    if (isRenderStep())
        orientation = computeOrientation();
}
