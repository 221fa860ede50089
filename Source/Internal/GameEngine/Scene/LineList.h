#pragma once
// Lines kept in world points, each record a list of points (routes and links that screens and
// modes draw). The floating-origin shift moves every point with the world.

#include <OgreVector.h>

#include <cstddef>
#include <vector>

class LineList
{
public:
    struct Record
    {
        std::vector<Ogre::Vector3> points;
    };

    // Adds the offset to every point of every record; the number of records.
    size_t shiftOrigin(const Ogre::Vector3& offset)
    {
        for (Record& record : records)
            for (Ogre::Vector3& point : record.points)
                point += offset;
        return records.size();
    }

    std::vector<Record> records;
};
