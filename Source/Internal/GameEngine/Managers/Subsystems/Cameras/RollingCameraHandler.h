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

private:
    void resetTrack();
};
