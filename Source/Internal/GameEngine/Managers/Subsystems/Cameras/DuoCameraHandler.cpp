/*
 * Takes the spectator position, shifts it so that it frames the mean of the track points, then
 * backs away by the spread of a pair. An empty list leaves the spectator position as it is.
 */
#include "GameEngine/Managers/Subsystems/Cameras/DuoCameraHandler.h"

DuoCameraHandler::DuoCameraHandler(CameraMount* mount) : SpectatorCameraHandler(mount)
{
    modeName = "Duo";
}

void DuoCameraHandler::updatePosition()
{
    if (!isRenderStep())
        return;
    const Ogre::Vector3 oldPosition = position;
    updateSpectatorPosition();
    const std::vector<CameraTrackPoint>& points = trackLists[0];
    if (!points.empty())
    {
        Ogre::Vector3 mean = Ogre::Vector3::ZERO;
        for (const CameraTrackPoint& point : points)
            mean += point.position;
        mean /= static_cast<float>(points.size());
        position += mean - targetPoints[0];
    }
    if (points.size() == 2)
    {
        Ogre::Vector3 viewAxis = targetPoints[1] - targetPoints[0];
        if (viewAxis.length() > 0.0f)
            viewAxis.normalise();
        const Ogre::Vector3 apart = points[0].position - points[1].position;
        // Only the distance across the view counts. Two points 34 units apart at right angles to
        // it move the camera back by 34 / 0.85 = 40.
        const float separation = (apart - apart.dotProduct(viewAxis) * viewAxis).length();
        position += framingDirection() * separation / 0.85f;
    }
    updateVelocity(oldPosition);
}
