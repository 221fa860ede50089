#pragma once
// What black holes and planets share: the pull affector around them, swallowing what touches
// them, the veils of the current scene's camera rigs darkened by how near the nearest camera
// comes, and a warning sound (77) that repeats faster the nearer it is.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <array>
#include <cstdint>

class Affector;
class AffectorHolder;
class Element;
class Unit;
class btCollisionShape;

namespace GravityWell
{
constexpr int warningSound = 77;

constexpr int pullAffectorType = 7;

// A pull affector (type 7) at the owner that leaves the owner's own hulls alone, built even when
// none is free, held by holder (told when the manager takes it back); null without an affector
// manager.
Affector* requestPull(Element* owner, AffectorHolder* holder, float startScale, float power,
                      const Ogre::ColourValue& colour);
// Lets a held affector go: no longer followed nor held, and, unless dead, vanishing at once.
void releasePull(Affector* affector);
// The contact rule of both: an element without contact response is not touched (false); one
// that cannot be swallowed just collides (true), unless swallowHumans and it is a human unit;
// else, when its main hull was touched and has life, it turns white and is destroyed (true).
bool swallowOnContact(Element* other, btCollisionShape* otherPart, bool swallowHumans);

// A player unit of the session with its squared distance to the centre it was measured from.
struct WatchedUnit
{
    Unit* unit = nullptr;
    float squaredDistance = 0.0f;
};
// The session's player unit (index 0) and second player unit (index 1), each measured once from
// the centre for the whole step; a missing one is null.
std::array<WatchedUnit, 2> watchUnits(const Ogre::Vector3& centre);
// Whether a watched unit is nearer to the centre than the squared reach.
bool anyWithin(const std::array<WatchedUnit, 2>& watched, float squaredReach);
// Colours the veil of the rig of the watched unit at index (0: the player, 1: the second player;
// the scene's first rig without a second one); alpha too when one is given.
void colourWatchedVeil(size_t index, const Ogre::ColourValue& main, const Ogre::ColourValue& second,
                       const float* alpha);
// Clears the veil of the rig of the watched unit at index (a unit that left leaves no veil behind).
void clearWatchedVeil(size_t index);
// For the current scene's rigs in order: a camera nearer to centre than any before (starting at
// startSquared) gets t = (d2 - inner2) / (outer2 - inner2), d2 clamped to [inner2, outer2], and its
// veil the alpha veilAlpha(t). Answers the last such t, 0 when no camera was near enough.
float veilNearestCameras(const Ogre::Vector3& centre, float startSquared, float innerSquared, float outerSquared,
                         float (*veilAlpha)(float));
// The warning interval in seconds at t: 0.2 at the surface, 1.7 at the edge.
inline float warningInterval(float t) { return 1.5f * t + 0.2f; }
// Plays the warning and stamps now when more than the interval of t has passed since lastMs.
bool beat(uint32_t& lastMs, float t);
} // namespace GravityWell
