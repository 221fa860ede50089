#pragma once
// Rigidly behind target point 0, looking toward point 1 with the target's up. The up offset is
// dropped while the target spins fast, so the view does not swing around the spin.

#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"

class FixedCameraHandler : public AdvancedCameraHandler
{
public:
    explicit FixedCameraHandler(CameraMount* mount);

    void reset() override;
    void resetKeepingView() override;
    void updatePosition() override;
    void updateOrientation() override;
    void onTargetChanged() override {}
    Ogre::Vector3 computePosition() override;
    Ogre::Quaternion computeOrientation() override;

    bool noLift = false;
};
