#pragma once
// The rules of the ambient effects around the players (cloud shells and ether rays): where an
// effect left behind comes back (mirrored into the half space ahead), how a cloud fades with its
// distance, and how the ether region and its rays size themselves by the travel speed. Pure
// functions shared by the cloud layer, the ether field and their tests.

#include <OgreVector.h>

namespace AmbientRules
{
// centre + v, or its mirror image through the plane (centre, normal) when it lies behind; a zero
// normal never mirrors.
Ogre::Vector3 mirrorAhead(const Ogre::Vector3& centre, const Ogre::Vector3& v, const Ogre::Vector3& normal);
// Whether the candidate lies behind the plane through centre with the normal (never for a zero normal).
bool isBehind(const Ogre::Vector3& centre, const Ogre::Vector3& candidate, const Ogre::Vector3& normal);
// A cloud's alpha at squared distance d2 on a shell of radius R with alpha factor a:
// a x clamp(sin(pi D / B), 0, 1), B = (0.95 R)^2, D = d2 clamped to [0, B].
float cloudAlpha(float alphaFactor, float d2, float radius);

// The ether region at travel speed s.
struct EtherSizes
{
    float inner = 16.0f;
    float outer = 20.0f;
    float stretch = 0.0f;
    Ogre::Vector3 rayScale = Ogre::Vector3(3.0f, 3.0f, 0.019f);
};
EtherSizes etherSizes(float speed);
// How many out-of-range rays an update may move: the step length x 50 x s / outer (a ray is
// moved while the budget is at least the number moved so far).
float etherBudget(float stepSeconds, float speed, float outer);
// A ray's alpha at squared distance d2: 1 within inner, 0 beyond outer, linear in d2 between.
float etherAlpha(float d2, float inner, float outer);
}
