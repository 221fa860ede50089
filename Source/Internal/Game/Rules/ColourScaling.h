#pragma once
// Colour helpers of the game rules.

namespace Ogre
{
class ColourValue;
}

// Scales red, green and blue so that sqrt(r^2 + (1.15 g)^2 + (0.95 b)^2) equals the brightness;
// alpha stays. A colour too dark to scale (weighted length below 1e-6) becomes black.
void scaleColourToBrightness(Ogre::ColourValue& colour, float brightness);
