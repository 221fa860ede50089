/*
 * Two helpers that work in place on the caller's values: one brings a colour to a given weighted
 * brightness, the other reads three components from an element and clamps them.
 */
#include "Game/Rules/ColourScaling.h"

#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlReport.h"

#include <OgreColourValue.h>

#include <cmath>

void scaleColourToBrightness(Ogre::ColourValue& colour, float brightness)
{
    // The weights only enter the measured length. The components themselves share one factor,
    // which keeps their ratios: white at brightness 1 becomes about 0.56 in each.
    const float green = 1.15f * colour.g;
    const float blue = 0.95f * colour.b;
    const float length = std::sqrt(colour.r * colour.r + green * green + blue * blue);
    // Without this test a black colour would divide by zero.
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

void readColourComponents(const XmlElement& element, const std::string& name, float* rgb)
{
    static const char* const suffixes[] = {"X", "Y", "Z"};
    for (int index = 0; index < 3; ++index)
    {
        if (element.queryFloatAttribute(name + suffixes[index], &rgb[index]) == XmlElement::queryMissing)
            return;
        // The test is negated so that a value that is not a number is caught too.
        if (!(rgb[index] >= 0.0f && rgb[index] <= 1.0f))
        {
            const float kept = rgb[index] > 1.0f ? 1.0f : 0.0f;
            logFileLine(&element, "\"" + name + suffixes[index] + "\" " + std::to_string(rgb[index]) +
                                      " is not a colour component of 0 to 1; " + std::to_string(kept) + " is taken");
            rgb[index] = kept;
        }
    }
}
