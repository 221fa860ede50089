#pragma once
// The text of values in the game's debug lines (vectors, orientations, colours, objects).

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

std::string describe(const Ogre::Vector3& v);
std::string describe(const Ogre::Quaternion& q);
std::string describe(const Ogre::ColourValue& c);
std::string describe(const void* pointer);
