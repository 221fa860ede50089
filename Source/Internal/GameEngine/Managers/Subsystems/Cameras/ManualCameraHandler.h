/*
 * Declares a camera handler that overrides both resets, the position and orientation updates and
 * the reaction to a new target, and keeps two orbit vectors, zero at first, as state between
 * calls.
 */
#pragma once
// Orbits target point 0 under input, always looking at it, without rolling.

#include "GameEngine/Managers/Subsystems/Cameras/AdvancedCameraHandler.h"

class ManualCameraHandler : public AdvancedCameraHandler
{
public:
    explicit ManualCameraHandler(CameraMount* mount);

    void reset() override;
    void resetKeepingView() override;
    void updatePosition() override;
    void updateOrientation() override;
    void onTargetChanged() override;
    Ogre::Vector3 computePosition() override;
    Ogre::Quaternion computeOrientation() override;

    Ogre::Vector2 orbitAcceleration = Ogre::Vector2::ZERO;
    Ogre::Vector3 orbitOffset = Ogre::Vector3::ZERO;
};
