#pragma once
// Base of the framing camera modes: two target slots (target object, point, orientation, scale
// and a list of track points each), a distance factor, and the refresh of the slots from their
// target objects. Point 0 is where the camera frames, point 1 where it looks.

#include "GameEngine/Managers/Subsystems/Cameras/CameraHandler.h"

#include <array>
#include <vector>

class ModelObject;

class AdvancedCameraHandler : public CameraHandler
{
public:
    static constexpr size_t reservedTrackPoints = 100;

    explicit AdvancedCameraHandler(CameraMount* mount);

    void activate() override;
    void reset() override;
    void resetKeepingView() override;
    void update() override;
    bool isTargetless() const override { return false; }
    void initPosition() override;
    void initOrientation() override;

    virtual void onTargetChanged() = 0;
    virtual Ogre::Vector3 computePosition() = 0;
    virtual Ogre::Quaternion computeOrientation() = 0;

    // Slot indexes other than 0 and 1 throw std::out_of_range.
    void setTarget(size_t i, ModelObject* object);
    ModelObject* getTarget(size_t i) const { return targets.at(i); }
    void setTargetPosition(size_t i, const Ogre::Vector3& point) { targetPoints.at(i) = point; }
    Ogre::Vector3 getTargetPosition(size_t i) const { return targetPoints.at(i); }
    // The first target's rigid-body velocities; zero for targets without a body.
    Ogre::Vector3 getTargetLinearVelocity() const;
    Ogre::Vector3 getTargetAngularVelocity() const;
    void clearTrackPoints();
    size_t getTrackPointCount(size_t i) const { return trackLists.at(i).size(); }
    void addTrackPoint(size_t i, const CameraTrackPoint& point) { trackLists.at(i).push_back(point); }
    void refreshTargets();

    std::array<ModelObject*, 2> targets{};
    std::array<Ogre::Vector3, 2> targetPoints{Ogre::Vector3::ZERO, Ogre::Vector3::ZERO};
    std::array<Ogre::Quaternion, 2> targetOrientations{Ogre::Quaternion::IDENTITY, Ogre::Quaternion::IDENTITY};
    std::array<float, 2> targetScales{1.0f, 1.0f};
    std::array<std::vector<CameraTrackPoint>, 2> trackLists;
    bool followTargets = true;
    float distanceFactor = 1.0f;

protected:
    // The steps the framing modes share.
    Ogre::Vector3 framingDirection() const;
    Ogre::Vector3 targetUp() const;
    float targetSpeed() const;
    // targetPoints[0] + (up + 5 dir) x distanceFactor.
    Ogre::Vector3 liftedFraming() const;
    // Looks from point 0 toward point 1 with the given up vector.
    Ogre::Quaternion lookAt(const Ogre::Vector3& up) const;
    // Looks from point 0 toward point 1, level with the world.
    Ogre::Quaternion lookAtWorldUp() const;
    // velocity = (position - oldPosition) / render-step seconds.
    void updateVelocity(const Ogre::Vector3& oldPosition);
    // The vertical field of view that widens with the target's speed.
    void applySpeedFieldOfView(float speed);

private:
    void clearSlots();
};
