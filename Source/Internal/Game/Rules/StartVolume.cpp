/*
 * Models a capsule as a line segment with a radius and empties it of asteroids and blocks. Every
 * test comes down to one comparison: the distance from an element's position to the nearest point
 * of the segment, against the radius plus the reach of the element's collision boxes. Clearing
 * uses that test both to pick the elements in the way and to judge a landing point against the
 * other volumes. The elements come from the active pools of the asteroid and block managers, and a
 * manager that does not exist is passed over.
 */
#include "Game/Rules/StartVolume.h"

#include "Game/World/Elements/Element.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/LevelStructures/BlockManager.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <OgreQuaternion.h>

#include <algorithm>

namespace
{
// Only the heading counts, not its length: from the origin, (0, 0, 2) gives (0, 0, 500).
Ogre::Vector3 endOf(const Ogre::Vector3& position, const Ogre::Vector3& direction)
{
    // A zero vector cannot be normalised. Returning the position makes start and end coincide, and
    // the other methods then work on a sphere.
    if (direction.isZeroLength())
        return position;
    return position + direction.normalisedCopy() * StartVolume::lengthAhead;
}

// An element still in play: not vanishing, dying or dead.
bool inPlay(Element* element)
{
    return element && element->isBuilt() && !element->isDying() && !element->isDead();
}
}

StartVolume::StartVolume(const Ogre::Vector3& position, const Ogre::Vector3& direction)
    : start(position), end(endOf(position, direction)), axisRadius(radius)
{
}

StartVolume::StartVolume(const Ogre::Vector3& start, const Ogre::Vector3& end, float aroundAxis)
    : start(start), end(end), axisRadius(aroundAxis)
{
}

Ogre::Vector3 StartVolume::nearestAxisPoint(const Ogre::Vector3& point) const
{
    const Ogre::Vector3 axis = end - start;
    const float squaredLength = axis.squaredLength();
    // An axis of no length would divide by zero below.
    if (squaredLength <= 0.0f)
        return start;
    // The share of the axis at the foot of the perpendicular. Holding it to 0..1 makes points
    // before the start or past the end measure to that end, which rounds the capsule off. On an
    // axis of 500, a point 250 ahead and 40 aside gives 0.5; one 600 ahead gives 1.
    const float along = std::clamp((point - start).dotProduct(axis) / squaredLength, 0.0f, 1.0f);
    return start + axis * along;
}

// Takes the largest value over the hulls. Hulls without a body or shape are skipped, so an element
// with none left has reach 0 and is treated as a point.
float StartVolume::reachOf(const Element& element)
{
    Ogre::Vector3 position;
    element.getPosition(position);
    float reach = 0.0f;
    const int count = element.getHullCount();
    for (int index = 0; index < count; ++index)
    {
        Component* hull = const_cast<Element&>(element).getHull(index);
        const btRigidBody* body = hull ? hull->getBody() : nullptr;
        if (!body || !body->getCollisionShape())
            continue;
        btVector3 low;
        btVector3 high;
        body->getAabb(low, high);
        // The corner of the box farthest from the position on each axis.
        const Ogre::Vector3 far(std::max(std::abs(low.x() - position.x), std::abs(high.x() - position.x)),
                                std::max(std::abs(low.y() - position.y), std::abs(high.y() - position.y)),
                                std::max(std::abs(low.z() - position.z), std::abs(high.z() - position.z)));
        // The box's far corner may lie beyond the shape itself, so this errs on the large side: a
        // box from -10 to 30 about the position on each axis gives about 52.
        reach = std::max(reach, far.length());
    }
    return reach;
}

bool StartVolume::meets(const Element& element) const
{
    Ogre::Vector3 position;
    element.getPosition(position);
    return reaches(position, reachOf(element));
}

bool StartVolume::reaches(const Ogre::Vector3& position, float reach) const
{
    const float distance = axisRadius + reach;
    // Squares are compared to save a square root. The edge itself counts as outside: with radius
    // 60 and reach 20, a distance of 79 meets the volume and 80 does not.
    return position.squaredDistance(nearestAxisPoint(position)) < distance * distance;
}

int StartVolume::clear(const std::vector<StartVolume>& others) const
{
    int cleared = 0;
    const Ogre::Vector3 axis = end - start;
    if (const AsteroidManager* asteroids = Singleton<AsteroidManager>::instance)
        for (const ElementPool& pool : asteroids->getPools())
            for (const ElementPool::Entry& entry : pool.getActive())
            {
                Element* asteroid = entry.object;
                if (!inPlay(asteroid) || !meets(*asteroid))
                    continue;
                Ogre::Vector3 position;
                asteroid->getPosition(position);
                const Ogre::Vector3 axisPoint = nearestAxisPoint(position);
                Ogre::Vector3 away = position - axisPoint;
                if (away.isZeroLength())
                {
                    // On the axis: out sideways, square to the heading.
                    away = axis.isZeroLength() ? Ogre::Vector3::UNIT_Y : axis.perpendicular();
                }
                // A little beyond the edge, so that rounding leaves it out.
                const float reach = reachOf(*asteroid);
                // With radius 60 and reach 20 the asteroid lands 80.8 from the axis point, past
                // the 80 that the test asks for.
                const float distance = (axisRadius + reach) * 1.01f;
                const auto landsInAnother = [&](const Ogre::Vector3& point) {
                    return std::any_of(others.begin(), others.end(),
                                       [&](const StartVolume& other) { return other.reaches(point, reach); });
                };
                Ogre::Vector3 direction = away.normalisedCopy();
                Ogre::Vector3 landing = axisPoint + direction * distance;
                if (landsInAnother(landing))
                {
                    // Turning about the axis keeps the distance from it, so the asteroid stays out
                    // of this volume in every direction tried.
                    const Ogre::Quaternion turn(Ogre::Degree(45.0f),
                                                axis.isZeroLength() ? Ogre::Vector3::UNIT_Y : axis.normalisedCopy());
                    // The untouched direction has already been tried, so seven turns cover 45 to
                    // 315 degrees. When all of them land in another volume, the first landing is
                    // kept and the asteroid still leaves this one.
                    for (int step = 1; step < 8; ++step)
                    {
                        // The turn is applied to the previous result, so the angles add up from
                        // step to step.
                        direction = turn * direction;
                        const Ogre::Vector3 candidate = axisPoint + direction * distance;
                        if (!landsInAnother(candidate))
                        {
                            landing = candidate;
                            break;
                        }
                    }
                }
                asteroid->setPosition(landing);
                ++cleared;
            }
    if (BlockManager* blocks = Singleton<BlockManager>::instance)
        for (const ElementPool::Entry& entry : blocks->getPool().getActive())
            if (inPlay(entry.object) && meets(*entry.object))
            {
                entry.object->vanishNow();
                ++cleared;
            }
    return cleared;
}
