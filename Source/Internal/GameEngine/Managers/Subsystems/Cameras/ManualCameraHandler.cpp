/*
 * Orbits target point 0 under the turn inputs. Input builds up orbitAcceleration, which drives
 * angularVelocity, which rotates orbitOffset; the position follows from that offset, and the
 * orientation step then looks back along it. The position step therefore has to run first.
 */
#include "GameEngine/Managers/Subsystems/Cameras/ManualCameraHandler.h"

#include <algorithm>

ManualCameraHandler::ManualCameraHandler(CameraMount* mount) : AdvancedCameraHandler(mount)
{
    modeName = "Manual";
    ManualCameraHandler::reset();
}

void ManualCameraHandler::reset()
{
    AdvancedCameraHandler::reset();
    orbitAcceleration = Ogre::Vector2::ZERO;
}

void ManualCameraHandler::resetKeepingView()
{
    AdvancedCameraHandler::resetKeepingView();
    orbitAcceleration = Ogre::Vector2::ZERO;
}

// Starts the orbit behind the target; the length of 1 becomes 5 at the next position step.
void ManualCameraHandler::onTargetChanged()
{
    orbitOffset = -targetOrientations[0].zAxis();
}

// Gives the starting position on activation from the two target points; later steps use
// orbitOffset instead.
Ogre::Vector3 ManualCameraHandler::computePosition()
{
    return targetPoints[0] + 5.0f * framingDirection() * distanceFactor;
}

Ogre::Quaternion ManualCameraHandler::computeOrientation()
{
    Ogre::Vector3 z = -orbitOffset;
    if (z.length() > 0.0f)
        z.normalise();
    // Up comes from the previous orientation, not from the world or the target, so the orbit can
    // pass over the top without flipping.
    Ogre::Vector3 y = orientation.yAxis();
    y = y - y.dotProduct(z) * z;
    if (y.length() > 0.0f)
        y.normalise();
    Ogre::Vector3 x = y.crossProduct(z);
    if (x.length() > 0.0f)
        x.normalise();
    return Ogre::Quaternion(x, y, z);
}

void ManualCameraHandler::updatePosition()
{
    if (!isRenderStep())
        return;
    const float dt = renderStepSeconds();
    const Ogre::Vector3 oldPosition = position;
    orbitAcceleration.x += getTurnAxisX() * 100.0f * dt;
    orbitAcceleration.y += getTurnAxisY() * 100.0f * dt;
    angularVelocity.x += orbitAcceleration.x * dt;
    angularVelocity.y += orbitAcceleration.y * dt;
    const Ogre::Quaternion aroundX(Ogre::Radian(-angularVelocity.x * dt), orientation.xAxis());
    const Ogre::Quaternion aroundY(Ogre::Radian(angularVelocity.y * dt), orientation.yAxis());
    orbitOffset = aroundY * (aroundX * orbitOffset);
    if (orbitOffset.length() > 0.0f)
        orbitOffset.normalise();
    orbitOffset *= 5.0f;
    // A step of 1/60 second keeps 0.9; the clamp stops steps longer than 1/6 second from reversing
    // the motion.
    const float damping = std::max(0.0f, 1.0f - 6.0f * dt);
    angularVelocity *= damping;
    orbitAcceleration *= damping;
    position = targetPoints[0] + orbitOffset * distanceFactor;
    updateVelocity(oldPosition);
}

void ManualCameraHandler::updateOrientation()
{
    if (isRenderStep())
        orientation = computeOrientation();
}
