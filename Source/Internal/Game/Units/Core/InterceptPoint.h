#pragma once
// The lead computation the launchers aim with: where to shoot so that a shot of the launch speed
// meets a target that keeps its velocity.

#include <OgreVector.h>

class Component;

// Writes the aim point into result and answers it. The target's velocity is its root body's;
// distance is the launch point's distance to the target, less distanceOffset (at least 0.1).
// A launch speed that the relative motion eats up (divisor at or below 1e-6) aims at the target.
Ogre::Vector3 predictInterceptPoint(Ogre::Vector3& result, const Component* target, const Ogre::Vector3& launchPoint,
                                    const Ogre::Vector3& shooterVelocity, float distance, float launchSpeed,
                                    float distanceOffset);

// The same computation on plain values: the target's position and velocity.
Ogre::Vector3 predictInterceptPoint(const Ogre::Vector3& targetPosition, const Ogre::Vector3& targetVelocity,
                                    const Ogre::Vector3& launchPoint, const Ogre::Vector3& shooterVelocity,
                                    float distance, float launchSpeed, float distanceOffset);
