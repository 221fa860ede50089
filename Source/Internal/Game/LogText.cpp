/*
 * Formats vectors, quaternions, colours and addresses as short text through a string stream, so
 * numbers keep the stream's default six significant digits.
 */
#include "Game/LogText.h"

#include <sstream>

std::string describe(const Ogre::Vector3& v)
{
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return text.str();
}

std::string describe(const Ogre::Quaternion& q)
{
    std::ostringstream text;
    // The scalar part w comes first, so the identity reads (1, 0, 0, 0).
    text << "(" << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
    return text.str();
}

std::string describe(const Ogre::ColourValue& c)
{
    std::ostringstream text;
    text << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return text.str();
}

std::string describe(const void* pointer)
{
    // Null gets a fixed word, since streams of different libraries print a null pointer
    // differently.
    if (!pointer)
        return "null";
    std::ostringstream text;
    text << pointer;
    return text.str();
}
