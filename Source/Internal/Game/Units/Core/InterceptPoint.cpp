/*
 * Finds a lead point by estimating how much the gap to the target grows in one second of relative
 * motion and taking that off the launch speed. The component overload only gathers position and
 * root velocity, then hands plain values to the other one.
 */
#include "Game/Units/Core/InterceptPoint.h"

#include "GameEngine/Physics/Component.h"

#include <algorithm>

Ogre::Vector3 predictInterceptPoint(const Ogre::Vector3& targetPosition, const Ogre::Vector3& targetVelocity,
                                    const Ogre::Vector3& launchPoint, const Ogre::Vector3& shooterVelocity,
                                    float distance, float launchSpeed, float distanceOffset)
{
    const Ogre::Vector3 relative = targetVelocity - shooterVelocity;
    Ogre::Vector3 result = targetPosition;
    const float t = std::max(distance - distanceOffset, 0.1f);
    if (relative == Ogre::Vector3::ZERO)
        return result;
    // How far the target is from the launch point after one second of relative motion.
    const float l = (result + relative - launchPoint).length();
    // With the target 100 ahead, receding at 20, and a launch speed of 70, l is 120, t is 100 and
    // the divisor 50: the lead is 2 seconds of motion, 40 units.
    const float divisor = launchSpeed - (l - t);
    // A shot no faster than the closing motion never meets the target: aim at it.
    if (divisor <= 1e-6f)
        return result;
    result += relative * (t / divisor);
    return result;
}

Ogre::Vector3 predictInterceptPoint(Ogre::Vector3& result, const Component* target, const Ogre::Vector3& launchPoint,
                                    const Ogre::Vector3& shooterVelocity, float distance, float launchSpeed,
                                    float distanceOffset)
{
    if (!target)
        return result = launchPoint;
    const ModelObject* root = target;
    while (root->getParent())
        root = root->getParent();
    const PhysicalObject* body = const_cast<ModelObject*>(root)->asPhysicalObject();
    // A root without a body counts as standing still, so the lead then comes from the shooter's
    // velocity alone.
    const Ogre::Vector3 velocity =
        body && body->getBody() ? body->getLinearVelocity() : Ogre::Vector3::ZERO;
    result = predictInterceptPoint(target->getWorldPosition(), velocity, launchPoint, shooterVelocity, distance,
                                   launchSpeed, distanceOffset);
    return result;
}
