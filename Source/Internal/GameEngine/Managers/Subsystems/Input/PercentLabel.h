#pragma once
// One sensitivity offered by the options screens: a value from 0 to 1 and the text shown for
// it ("0%" to "100%"). The input manager keeps the 101 labels.

#include <OgreUTFString.h>

struct PercentLabel
{
    float value = 0.0f;
    Ogre::UTFString text;
};
