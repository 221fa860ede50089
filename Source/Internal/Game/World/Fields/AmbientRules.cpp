/*
 * Stateless arithmetic that places, fades and sizes the ambient effects. mirrorAhead relies on
 * isBehind for its side test, and etherSizes yields the radii that etherBudget and etherAlpha work
 * with.
 */
#include "Game/World/Fields/AmbientRules.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>

namespace AmbientRules
{
bool isBehind(const Ogre::Vector3& centre, const Ogre::Vector3& candidate, const Ogre::Vector3& normal)
{
    return !normal.isZeroLength() && candidate.dotProduct(normal) - centre.dotProduct(normal) < 0.0f;
}

Ogre::Vector3 mirrorAhead(const Ogre::Vector3& centre, const Ogre::Vector3& v, const Ogre::Vector3& normal)
{
    // The reflection is exact only for a normal of unit length.
    if (isBehind(centre, centre + v, normal))
        return centre + v - 2.0f * v.dotProduct(normal) * normal;
    return centre + v;
}

float cloudAlpha(float alphaFactor, float d2, float radius)
{
    const float b = 0.9025f * radius * radius;
    if (b <= 0.0f)
        return 0.0f;
    // The alpha peaks at half of b; at b the sine is back at 0, so farther clouds stay invisible.
    const float d = std::min(std::max(d2, 0.0f), b);
    const float wave = std::sin(Ogre::Math::PI * d / b);
    return alphaFactor * std::min(std::max(wave, 0.0f), 1.0f);
}

EtherSizes etherSizes(float speed)
{
    EtherSizes sizes;
    // Speed 100 gives k = 1.5: inner 24, outer 30, stretch 5 and a ray z scale of 2.015.
    const float k = 1.0f + 0.005f * speed;
    sizes.inner = 16.0f * k;
    sizes.outer = 20.0f * k;
    sizes.stretch = 5.0f * std::pow(0.01f * speed, 1.2f);
    sizes.rayScale = Ogre::Vector3(3.0f, 3.0f, 0.4f * std::max(sizes.stretch, 0.01f) + 0.015f);
    return sizes;
}

float etherBudget(float stepSeconds, float speed, float outer)
{
    return stepSeconds * 50.0f * speed / outer;
}

float etherAlpha(float d2, float inner, float outer)
{
    const float inner2 = inner * inner;
    const float outer2 = outer * outer;
    if (d2 <= inner2)
        return 1.0f;
    if (d2 <= outer2)
        return 1.0f - (d2 - inner2) / (outer2 - inner2);
    return 0.0f;
}
}
