#pragma once
// Holds whatever pose callers write into it (plus any shake): screens place the camera directly.

#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"

class BareCameraHandler : public CameraHandler
{
public:
    explicit BareCameraHandler(CameraMount* mount) : CameraHandler(mount) { modeName = "Bare"; }

    void initPosition() override { position = Ogre::Vector3::ZERO; }
    void initOrientation() override { orientation = Ogre::Quaternion::IDENTITY; }
    void updatePosition() override {}
    void updateOrientation() override {}
};
