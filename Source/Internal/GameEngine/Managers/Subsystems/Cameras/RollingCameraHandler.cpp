/*
 * Places and turns the camera of play once per render step. updatePosition first lets
 * updateLookTarget rewrite target point 1, then builds an offset from point 0 out of lag, framing
 * and view kind, and adds a fading kick. updateOrientation adds the head orientation last.
 */
#include "GameEngine/Managers/Subsystems/Cameras/RollingCameraHandler.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/HeadMountedDisplay/HeadMountedDisplay.h"

#include <algorithm>
#include <cmath>

RollingCameraHandler::RollingCameraHandler(CameraMount* mount) : AdvancedCameraHandler(mount)
{
    modeName = "Rolling";
    RollingCameraHandler::reset();
}

void RollingCameraHandler::resetTrack()
{
    trackBlend = 1.0f;
    trackIndex = -1;
    pendingStep = 0;
    setNormalLag();
}

void RollingCameraHandler::reset()
{
    AdvancedCameraHandler::reset();
    resetTrack();
}

void RollingCameraHandler::resetKeepingView()
{
    AdvancedCameraHandler::resetKeepingView();
    resetTrack();
}

void RollingCameraHandler::updateLookTarget()
{
    const std::vector<CameraTrackPoint>& points = trackLists[1];
    const int count = static_cast<int>(points.size());
    if (count == 0)
    {
        trackBlend = 1.0f;
        trackIndex = -1;
        pendingStep = 0;
        return;
    }
    // The list is refreshed every frame and may have shrunk under the selected point: the
    // selection falls back to the last point that is left before anything is read.
    trackIndex = std::clamp(trackIndex, -1, count - 1);
    if (pendingStep != 0)
    {
        // The selection cycles through count + 1 positions, the live look target (-1) and the
        // points of the list, so any number of steps wraps through the live target.
        const int cycle = count + 1;
        // The remainder can be negative, hence the added cycle: with 3 points, a step of -1 from
        // the live target gives (0 - 1 + 4) % 4 - 1 = 2, the last point.
        trackIndex = ((trackIndex + 1 + pendingStep % cycle) % cycle + cycle) % cycle - 1;
        pendingStep = 0;
        trackBlend = 0.0f;
    }
    Ogre::Vector3 from;
    Ogre::Vector3 to;
    if (trackIndex == -1)
    {
        from = points.back().position;
        // The live target is read from the slot that the end of this method overwrites, so it has
        // to be filled afresh before each step, or the blend feeds on its own result.
        to = targetPoints[1];
    }
    else if (trackIndex == 0)
    {
        from = targetPoints[1];
        to = points[0].position;
    }
    else
    {
        from = points[static_cast<size_t>(trackIndex) - 1].position;
        to = points[static_cast<size_t>(trackIndex)].position;
    }
    const Ogre::Vector3 p0 = targetPoints[0];
    Ogre::Vector3 towardFrom = from - p0;
    Ogre::Vector3 towardTo = to - p0;
    if (towardFrom.length() > 0.0f)
        towardFrom.normalise();
    if (towardTo.length() > 0.0f)
        towardTo.normalise();
    // Both ends are brought to one unit from point 0, so the blend follows directions and a
    // distant track point does not outweigh a near one.
    const Ogre::Vector3 a = p0 + towardFrom;
    const Ogre::Vector3 b = p0 + towardTo;
    // The blend runs at 0.25 per second at either end and 0.5 in the middle, about 2.8 seconds in
    // all, and stops at exactly 1.
    if (trackBlend != 1.0f)
        trackBlend = std::min(1.0f, trackBlend + (1.0f - std::fabs(trackBlend - 0.5f)) * 0.5f * renderStepSeconds());
    targetPoints[1] = a + (b - a) * trackBlend;
}

void RollingCameraHandler::updatePosition()
{
    if (!isRenderStep())
        return;
    updateLookTarget();
    const Ogre::Vector3 oldPosition = position;
    const Ogre::Vector3 dir = framingDirection();
    const Ogre::Vector3 up = targetUp();
    const float speed = targetSpeed();
    Ogre::Vector3 travel = getTargetLinearVelocity();
    if (travel.length() > 0.0f)
        travel.normalise();
    const Ogre::Vector3 lag = -travel * lagFactor * 0.7f * speed;
    Ogre::Vector3 offset = (lag + 5.0f * dir + up) * distanceFactor;
    if (viewKind == 1 || viewKind == 2)
    {
        // These two kinds replace the whole offset, so lag and distanceFactor do not touch them.
        // The look is taken without the head orientation, which therefore does not shift the
        // camera.
        const Ogre::Quaternion look = computeOrientation();
        const float k = viewKind == 1 ? -1.8f : -0.2f;
        offset = look.zAxis() * k + look.yAxis() * 1.4f;
    }
    if (kickStrength > 0.0f)
    {
        offset += kickDirection * kickStrength;
        // Scaled by the game's time as well, so a kick holds still while timeScale() is 0. The
        // clamp ends it at exactly 0.
        kickStrength = std::max(0.0f, kickStrength - (kickDecays[0] + kickDecays[1]) * renderStepSeconds() * timeScale());
    }
    position = targetPoints[0] + offset;
    updateVelocity(oldPosition);
    applySpeedFieldOfView(speed);
}

void RollingCameraHandler::updateOrientation()
{
    if (!isRenderStep())
        return;
    Ogre::Quaternion look = computeOrientation();
    if (const HeadMountedDisplay* display = Singleton<HeadMountedDisplay>::instance)
        look = look * display->headOrientation;
    orientation = look;
}
