#include "Game/Presentation/TextColour.h"

#include "Game/Rules/ColourScaling.h"

#include <algorithm>
#include <cmath>

namespace
{
// A text shows this share of the colour it is given.
constexpr float shownShare = 0.6f;
// How far a readable text's hue is lifted towards white: small glyphs show little of their core
// colour, so even a pure blue shows well over 4.5:1 (about 8:1).
constexpr float readableShare = 0.6f;
// How far small print's hue is lifted towards white.
constexpr float finePrintShare = 0.8f;
// The least luminance a quiet text shows: 5.5:1 on black, a margin over 4.5 for the glyphs'
// softened edges.
constexpr float quietLuminance = 0.225f;

// The tint's hue at full brightness, each channel at most 1.
Ogre::ColourValue fullHue(const Ogre::ColourValue& tint)
{
    Ogre::ColourValue hue = tint;
    scaleColourToBrightness(hue, 1.0f);
    return Ogre::ColourValue(std::min(hue.r, 1.0f), std::min(hue.g, 1.0f), std::min(hue.b, 1.0f), tint.a);
}

// The hue lifted by the share towards white, as the colour to give a text that shows it.
Ogre::ColourValue lifted(const Ogre::ColourValue& hue, float share)
{
    const auto lift = [share](float component) { return (component + (1.0f - component) * share) / shownShare; };
    return Ogre::ColourValue(lift(hue.r), lift(hue.g), lift(hue.b), hue.a);
}

float linear(float component)
{
    const float c = std::clamp(component, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
}

Ogre::ColourValue readableTextColour(const Ogre::ColourValue& tint)
{
    return lifted(fullHue(tint), readableShare);
}

Ogre::ColourValue readableMarkColour(const Ogre::ColourValue& tint)
{
    const Ogre::ColourValue text = readableTextColour(tint);
    return Ogre::ColourValue(text.r * shownShare, text.g * shownShare, text.b * shownShare, text.a);
}

Ogre::ColourValue finePrintColour(const Ogre::ColourValue& tint)
{
    return lifted(fullHue(tint), finePrintShare);
}

Ogre::ColourValue quietTextColour(const Ogre::ColourValue& tint)
{
    const Ogre::ColourValue hue = fullHue(tint);
    for (float share = 0.25f; share < readableShare; share += 0.05f)
    {
        const Ogre::ColourValue colour = lifted(hue, share);
        if (relativeLuminance(colour * shownShare) >= quietLuminance)
            return colour;
    }
    return lifted(hue, readableShare);
}

float relativeLuminance(const Ogre::ColourValue& colour)
{
    return 0.2126f * linear(colour.r) + 0.7152f * linear(colour.g) + 0.0722f * linear(colour.b);
}

float contrastRatio(const Ogre::ColourValue& first, const Ogre::ColourValue& second)
{
    const float a = relativeLuminance(first);
    const float b = relativeLuminance(second);
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}
