/*
 * Moves a camera that hangs off target point 0 at a distance scaled by distanceFactor. Zoom input
 * piles up in zoomRequest and is paid out over later render steps, and both resets drop what is
 * still owed. Outside a render step neither update changes anything.
 */
#include "GameEngine/Managers/Subsystems/Cameras/ObserverCameraHandler.h"

SpectatorCameraHandler::SpectatorCameraHandler(CameraMount* mount) : AdvancedCameraHandler(mount)
{
    modeName = "Spectator";
    SpectatorCameraHandler::reset();
}

void SpectatorCameraHandler::reset()
{
    AdvancedCameraHandler::reset();
    zoomRequest = 0.0f;
}

void SpectatorCameraHandler::resetKeepingView()
{
    AdvancedCameraHandler::resetKeepingView();
    zoomRequest = 0.0f;
}

void SpectatorCameraHandler::updateSpectatorPosition()
{
    const float dt = renderStepSeconds();
    zoomRequest += getZoomAxis() * dt * 10.0f;
    if (zoomRequest != 0.0f)
    {
        // Twice the request is paid out per second, so zooming eases off: a request of 1 at a step
        // of 0.01 s shortens the distance by 0.02 and leaves 0.98.
        const float change = 2.0f * zoomRequest * dt;
        float distance = distanceFactor - change;
        if (distance <= targetScales[0])
        {
            distance = targetScales[0];
            zoomRequest = 0.0f;
            resetGeneralAction(18);
        }
        else if (distance >= targetScales[0] + 20.0f)
        {
            distance = targetScales[0] + 20.0f;
            zoomRequest = 0.0f;
            resetGeneralAction(19);
        }
        else
            zoomRequest -= change;
        distanceFactor = distance;
    }
    const Ogre::Vector3 framing = liftedFraming();
    // position still holds the last step's value, so this must be read before position is
    // overwritten below.
    Ogre::Vector3 trail = position - framing;
    if (trail.length() > 0.0f)
        trail.normalise();
    position = targetPoints[0] +
               (targetUp() + 0.16f * targetSpeed() * trail + 5.0f * framingDirection()) * distanceFactor;
}

void SpectatorCameraHandler::updatePosition()
{
    if (!isRenderStep())
        return;
    const Ogre::Vector3 oldPosition = position;
    updateSpectatorPosition();
    updateVelocity(oldPosition);
}

void SpectatorCameraHandler::updateOrientation()
{
    if (isRenderStep())
        orientation = computeOrientation();
}
