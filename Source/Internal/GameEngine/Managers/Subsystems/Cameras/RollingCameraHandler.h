#pragma once
// The camera of play: follows target point 0 from behind and above, looking toward point 1, with
// a speed lag, three view kinds (chase, close, near), a look target that can be stepped through
// the points of track list 1, and the head orientation of a head-mounted display on top.

#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"

class RollingCameraHandler : public AdvancedCameraHandler
{
public:
    explicit RollingCameraHandler(CameraMount* mount);

    void reset() override;
    void resetKeepingView() override;
    void stepTrack(bool forward) override { pendingStep += forward ? 1 : -1; }
    bool isTrackBusy() const override { return !(pendingStep == 0 && trackBlend == 0.0f); }
    void setNormalLag() override { lagFactor = 0.05f; }
    void setShortLag() override { lagFactor = 0.03f; }
    void updatePosition() override;
    void updateOrientation() override;
    void onTargetChanged() override {}
    Ogre::Vector3 computePosition() override { return liftedFraming(); }
    Ogre::Quaternion computeOrientation() override { return lookAt(targetUp()); }

    // Moves target point 1 along the blend between two track points.
    void updateLookTarget();

    float trackBlend = 1.0f;
    int trackIndex = -1;
    int pendingStep = 0;
    float lagFactor = 0.05f;
    // The zoom the ship's crosshairs fade with (1: none); a fixed zoom leaves them alone.
    float zoom = 1.0f;
    bool fixedZoom = false;
    // A hit kick: the camera is thrown along the direction by the strength, which falls by the
    // two decays per second; below 0 no kick is taken.
    float kickStrength = 0.0f;
    float kickDecays[2] = {0.0f, 0.0f};
    Ogre::Vector3 kickDirection = Ogre::Vector3::ZERO;

private:
    void resetTrack();
};
