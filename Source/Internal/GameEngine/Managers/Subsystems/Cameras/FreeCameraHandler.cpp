/*
 * Integrates input into velocity and turn rates, damps them and moves the pose. Position is
 * stepped first, so thrust follows the axes of the previous orientation. A null controller stops
 * both steps.
 */
#include "GameEngine/Managers/Subsystems/Cameras/FreeCameraHandler.h"

#include "GameEngine/Managers/Subsystems/Input/Controller.h"

#include <cmath>

FreeCameraHandler::FreeCameraHandler(CameraMount* mount) : CameraHandler(mount)
{
    modeName = "Free";
    ownController = std::make_unique<HumanController>(controllerIndex);
    controller = ownController.get();
}

// Defined here because destroying the unique_ptr needs the complete Controller type, which the
// header only declares.
FreeCameraHandler::~FreeCameraHandler() = default;

void FreeCameraHandler::updatePosition()
{
    if (!isRenderStep() || !controller)
        return;
    const float dt = renderStepSeconds();
    const auto value = [this](int k) { return controller->getValueTime(k); };
    const Ogre::Vector3 x = orientation.xAxis().normalisedCopy();
    const Ogre::Vector3 y = orientation.yAxis().normalisedCopy();
    const Ogre::Vector3 z = orientation.zAxis().normalisedCopy();
    velocity += (x * (value(16) - value(17)) + y * (value(20) - value(21)) + z * (value(15) - value(14))) *
                10000.0f * dt;
    // Raising to dt makes the damping independent of the frame rate; a step of 1/60 second keeps
    // about 77 percent of the velocity.
    velocity *= std::pow(1.1920928955078125e-7f, dt);
    position += velocity * dt;
}

void FreeCameraHandler::updateOrientation()
{
    if (!isRenderStep() || !controller)
        return;
    const float dt = renderStepSeconds();
    angularVelocity.x += (generalActionValue(12) - generalActionValue(13)) * 20.0f * dt;
    angularVelocity.y += (generalActionValue(14) - generalActionValue(15)) * 20.0f * dt;
    angularVelocity.z += (controller->getValueTime(19) - controller->getValueTime(18)) * 100.0f * dt;
    // Weaker damping than for movement: about 89 percent remains after 1/60 second.
    angularVelocity *= std::pow(0.0009999871253967285f, dt);
    const Ogre::Quaternion rx(Ogre::Radian(-angularVelocity.x * dt), orientation.xAxis());
    const Ogre::Quaternion ry(Ogre::Radian(angularVelocity.y * dt), orientation.yAxis());
    const Ogre::Quaternion rz(Ogre::Radian(angularVelocity.z * dt), orientation.zAxis());
    // The turns use the camera's current axes in world space, so they multiply from the left; the
    // z turn applies first.
    orientation = rx * ry * rz * orientation;
}
