#pragma once
// Services whose real classes come later stand in as shells that log every call with its
// arguments, so a run shows what the game asked of them.

#include <OgreColourValue.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <string>

// One log line "<service>: <call>".
void logShellCall(const std::string& service, const std::string& call);

std::string describe(const Ogre::Vector3& v);
std::string describe(const Ogre::Quaternion& q);
std::string describe(const Ogre::ColourValue& c);
std::string describe(const void* pointer);
