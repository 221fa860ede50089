/*
 * Answers targeting queries by asking the wrapped element at the time of the call; only a
 * reference is held, so the element must outlive the view.
 */
#include "Game/Units/Core/ElementTarget.h"

#include "Game/World/Elements/Element.h"

Ogre::Vector3 ElementTarget::getPosition() const
{
    Ogre::Vector3 position;
    return element.getPosition(position);
}

Ogre::Quaternion ElementTarget::getOrientation() const
{
    Ogre::Quaternion orientation;
    return element.getOrientation(orientation);
}

Ogre::Vector3 ElementTarget::getAxisDirection() const
{
    return element.getFacingDirection();
}

Ogre::Vector3 ElementTarget::getLinearVelocity() const
{
    return element.getLinearVelocity();
}

Ogre::Vector3 ElementTarget::getAimPoint() const
{
    // Normalising first puts the point 10000 units away whatever the nonzero direction's length.
    return getPosition() + getForwardDirection().normalisedCopy() * aimReach;
}
