#pragma once
// Flies freely under its own controller (controller index 2) and the general turn actions; a
// held input keeps accelerating it.

#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"

#include <memory>

class FreeCameraHandler : public CameraHandler
{
public:
    static constexpr int controllerIndex = 2;

    explicit FreeCameraHandler(CameraMount* mount);
    ~FreeCameraHandler() override;

    void initPosition() override { position = Ogre::Vector3(0.0f, 0.0f, 150.0f); }
    void initOrientation() override { orientation = Ogre::Quaternion::IDENTITY; }
    void updatePosition() override;
    void updateOrientation() override;

    std::unique_ptr<Controller> ownController;
};
