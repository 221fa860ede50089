#pragma once
// Fixed framing with a lag that drops the camera back as the target speeds up, and a field of
// view that widens with the speed.

#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"

class ActiveCameraHandler : public AdvancedCameraHandler
{
public:
    explicit ActiveCameraHandler(CameraMount* mount);

    void reset() override;
    void resetKeepingView() override;
    void setNormalLag() override { lagFactor = 0.05f; }
    void setShortLag() override { lagFactor = 0.03f; }
    void updatePosition() override;
    void updateOrientation() override;
    void onTargetChanged() override {}
    Ogre::Vector3 computePosition() override { return liftedFraming(); }
    Ogre::Quaternion computeOrientation() override { return lookAt(targetUp()); }

    float lagFactor = 0.05f;
};
