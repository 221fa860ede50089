#pragma once
// Colour helpers of the game rules.

#include <string>

class XmlElement;

namespace Ogre
{
class ColourValue;
}

// Reads the attributes name + X, Y, Z of a file's colour into rgb; stops at the first missing
// component, which keeps its value. A component below 0 (or not a number) is taken as 0 and one
// above 1 as 1, with a line naming the file.
void readColourComponents(const XmlElement& element, const std::string& name, float* rgb);

// Scales red, green and blue so that sqrt(r^2 + (1.15 g)^2 + (0.95 b)^2) equals the brightness;
// alpha stays. A colour too dark to scale (weighted length below 1e-6) becomes black.
void scaleColourToBrightness(Ogre::ColourValue& colour, float brightness);
