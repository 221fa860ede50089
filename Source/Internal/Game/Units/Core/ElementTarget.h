#pragma once
// A world element seen through the targeting functions' eyes: the groups and agents hand the
// element they are after to computeTargetPoint and its companions through this view. The aim
// point lies far ahead along the element's facing direction, where a ship's crosshair points.

#include "GameEngine/Foundation/MathHelpers.h"

class Element;

class ElementTarget : public TargetElement
{
public:
    static constexpr float aimReach = 10000.0f;

    explicit ElementTarget(const Element& element) : element(element) {}

    Ogre::Vector3 getPosition() const override;
    Ogre::Quaternion getOrientation() const override;
    Ogre::Vector3 getAxisDirection() const override;
    Ogre::Vector3 getLinearVelocity() const override;
    Ogre::Vector3 getAimPoint() const override;

private:
    const Element& element;
};
