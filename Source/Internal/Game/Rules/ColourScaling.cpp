#include "Game/Rules/ColourScaling.h"

#include <OgreColourValue.h>

#include <cmath>

void scaleColourToBrightness(Ogre::ColourValue& colour, float brightness)
{
    const float green = 1.15f * colour.g;
    const float blue = 0.95f * colour.b;
    const float length = std::sqrt(colour.r * colour.r + green * green + blue * blue);
    if (length < 1e-6f)
    {
        colour.r = colour.g = colour.b = 0.0f;
        return;
    }
    const float factor = brightness / length;
    colour.r *= factor;
    colour.g *= factor;
    colour.b *= factor;
}
