#pragma once
// The room a ship is given where it starts: no block and no asteroid within a capsule around its
// start position and the first stretch of its start heading. Without it a mode could start with
// the ship nose-on to a block or an asteroid (holding the thrust then left it stuck) or meet one
// as soon as it flew on towards its goal.

#include <OgreVector.h>

#include <vector>

class Element;

class StartVolume
{
public:
    // The capsule's radius about its axis and how far its axis reaches ahead of the start.
    static constexpr float radius = 60.0f;
    static constexpr float lengthAhead = 500.0f;
    // The radius of the way from the start to the first goal: room for the ship to fly it
    // without meeting anything.
    static constexpr float wayRadius = 30.0f;

    // The volume of a ship starting at position and facing direction (a sphere for a zero
    // direction).
    StartVolume(const Ogre::Vector3& position, const Ogre::Vector3& direction);
    // The volume of the way from start to end, of the given radius about it.
    StartVolume(const Ogre::Vector3& start, const Ogre::Vector3& end, float aroundAxis);

    // The point of the axis nearest to the point.
    Ogre::Vector3 nearestAxisPoint(const Ogre::Vector3& point) const;
    // Whether the element's bodies may reach into the volume: its position lies nearer to the
    // axis than the radius and its reach.
    bool meets(const Element& element) const;
    // The same for bodies reaching that far from the position.
    bool reaches(const Ogre::Vector3& position, float reach) const;
    // Moves every asteroid in play that meets the volume out of it, straight away from the axis,
    // and takes every block in play that meets it out of play (blocks stand where a level's walls
    // need them; none is moved into another). An asteroid that would land in one of the given
    // volumes (every ship's of the same start; this one among them changes nothing, as no landing
    // is in it) is moved out in the first direction about the axis, in steps of 45 degrees, that
    // leaves it in none of them: two ships' lanes side by side may have less room between them
    // than a large asteroid needs, and it would then be pushed from one lane into the other. The
    // number of elements moved or taken out.
    int clear(const std::vector<StartVolume>& others) const;

    // The farthest the element's bodies reach from its position (their bounding boxes).
    static float reachOf(const Element& element);

    const Ogre::Vector3 start;
    const Ogre::Vector3 end;
    const float axisRadius;
};
