#pragma once
// The text a screen shows for one physical input: the name of a key, a mouse button or axis, or
// a joystick button, hat, axis or slider in the engine language, with the axis's or slider's
// mode or the hat's direction after it (" (+)", " X (-)", " (up left)"). One blank for no input
// and for an input the tables do not name.

#include <OgreUTFString.h>

struct InputSource;

Ogre::UTFString describeInputSource(const InputSource* source);
