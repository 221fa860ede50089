#pragma once
// The observer mode (index 2) of a camera rig, class SpectatorCameraHandler.
// Behind target point 0, level with the world, with zoom under input and a trailing lag that
// lets the camera fall behind a moving target.

#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"

class SpectatorCameraHandler : public AdvancedCameraHandler
{
public:
    explicit SpectatorCameraHandler(CameraMount* mount);

    void reset() override;
    void resetKeepingView() override;
    void updatePosition() override;
    void updateOrientation() override;
    void onTargetChanged() override {}
    Ogre::Vector3 computePosition() override { return liftedFraming(); }
    Ogre::Quaternion computeOrientation() override { return lookAtWorldUp(); }

    float zoomRequest = 0.0f;

protected:
    // The zoom and trailing-lag position; velocity is left to the caller.
    void updateSpectatorPosition();
};
