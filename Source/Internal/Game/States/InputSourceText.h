#pragma once
// The display text of one physical input, as the controls screen and the level selection show
// bindings: the engine language's name of the key, button, axis, slider or POV, with the suffix
// of an axis or slider mode or a POV direction. " " (one blank) for no input or a name the
// language does not hold.

#include <OgreUTFString.h>

struct InputSource;

Ogre::UTFString describeInputSource(const InputSource* source);
