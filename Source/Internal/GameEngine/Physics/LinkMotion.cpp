/*
 * Owns a link's movements and turns the change of each into a new orientation, position or scale
 * in the pose handed in, with flags telling the caller what to set on the hull. Two offsets live
 * on between steps, the turns and the growth added so far, so that slides and stretches can
 * discount them. They must be reset together with the movements.
 */
#include "GameEngine/Physics/LinkMotion.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/LinkMovement.h"

#include <algorithm>
#include <cmath>

LinkMotion::LinkMotion()
{
    movements.reserve(4);
}

LinkMotion::~LinkMotion()
{
    for (LinkMovement* movement : movements)
        delete movement;
}

void LinkMotion::reset()
{
    scaleOffset = Ogre::Vector3::ZERO;
    rotationOffset = Ogre::Quaternion::IDENTITY;
    for (LinkMovement* movement : movements)
        movement->reset();
}

void LinkMotion::load(XmlElement* linkElement)
{
    if (!linkElement)
        return;
    // Movements are appended to those already present, so loading twice would double them.
    for (XmlElement* data = linkElement->firstChildElement("LinkMovableData"); data;
         data = data->nextSiblingElement("LinkMovableData"))
        addMovement(data);
}

void LinkMotion::save(XmlElement* linkElement) const
{
    if (!linkElement)
        return;
    for (const LinkMovement* movement : movements)
    {
        XmlElement* data = new XmlElement("LinkMovableData");
        movement->save(data);
        linkElement->linkEndChild(data);
    }
}

// The returned movement stays owned here; adding others does not move it, as the vector holds
// pointers.
LinkMovement* LinkMotion::addMovement(XmlElement* element)
{
    LinkMovement* movement = new LinkMovement();
    movement->load(element);
    movements.push_back(movement);
    return movement;
}

LinkMovement* LinkMotion::addMovementWith(int type, int function, int controlState, float distancePositive,
                                          float distanceNegative, float speed, float initialOffset,
                                          const Ogre::Vector3& axis)
{
    movements.push_back(new LinkMovement(type, function, controlState, distancePositive, distanceNegative, speed,
                                         initialOffset, axis));
    return movements.back();
}

void LinkMotion::apply(LinkMotionPose& pose, float seconds)
{
    const Ogre::Quaternion& w = pose.worldOrientation;
    const Ogre::Vector3& s = pose.scaleRatio;
    for (LinkMovement* movement : movements)
    {
        // Stores the old value and computes the new one, so it has to run before the delta is
        // read.
        movement->advance(seconds);
        const float delta = movement->getDelta();
        const Ogre::Vector3 axis = movement->getAxis();
        switch (movement->getType())
        {
        case LinkMovement::rotation:
        {
            const Ogre::Vector3 worldAxis = w * axis;
            const float half = delta * 0.5f;
            const float sine = std::sin(half);
            // Half the angle about the unit axis that prepare leaves. When a full turn wraps from
            // 350 to 10 degrees the delta is -340, which gives the same pose as +20.
            const Ogre::Quaternion q(std::cos(half), worldAxis.x * sine, worldAxis.y * sine, worldAxis.z * sine);
            pose.orientation = q * w;
            pose.turned = true;
            rotationOffset = q * rotationOffset;
            break;
        }
        case LinkMovement::translation:
        {
            // The inverse offset takes this link's accumulated turns out of the orientation, so
            // the slide does not swing round with them.
            const Ogre::Vector3 direction = (rotationOffset.Inverse() * w) * axis;
            // Slides grow with the hull: axis (1, 0, 0) and ratio (2, 1, 1) give 2, so a delta of
            // 0.5 moves it by 1.
            const float reach = std::max(std::fabs(axis.x * s.x), std::max(std::fabs(axis.y * s.y), std::fabs(axis.z * s.z)));
            // Measured from the position before the step, so of several slides the last one
            // decides.
            pose.position = pose.worldPosition + direction * (delta * reach);
            pose.moved = true;
            break;
        }
        case LinkMovement::scale:
        {
            // Growth already added is taken out so that stretches do not compound: ratio 1.2 less
            // offset 0.2 at initial scale 1 leaves 1, and a delta of 0.1 along a unit axis adds
            // 0.1.
            const Ogre::Vector3 base = s - scaleOffset / pose.initialScale;
            const Ogre::Vector3 change = axis * axis * base * delta;
            pose.localScale += change;
            pose.scaled = true;
            scaleOffset += change;
            break;
        }
        default:
            break;
        }
    }
}

const LinkMovement* LinkMotion::movementAt(int i) const
{
    return i >= 0 && i < static_cast<int>(movements.size()) ? movements[static_cast<size_t>(i)] : nullptr;
}

bool LinkMotion::hasIterationsLeft(int i) const
{
    const LinkMovement* movement = movementAt(i);
    return movement && movement->hasIterationsLeft();
}

bool LinkMotion::anyIterationsLeft() const
{
    return std::any_of(movements.begin(), movements.end(),
                       [](const LinkMovement* movement) { return movement->hasIterationsLeft(); });
}

bool LinkMotion::hasPositiveIterations(int i) const
{
    const LinkMovement* movement = movementAt(i);
    return movement && movement->hasPositiveIterations();
}

bool LinkMotion::anyPositiveIterations() const
{
    return std::any_of(movements.begin(), movements.end(),
                       [](const LinkMovement* movement) { return movement->hasPositiveIterations(); });
}

void LinkMotion::setIterations(int i, int n)
{
    if (LinkMovement* movement = const_cast<LinkMovement*>(movementAt(i)))
        movement->setIterations(n);
}

void LinkMotion::setAllIterations(int n)
{
    for (LinkMovement* movement : movements)
        movement->setIterations(n);
}
