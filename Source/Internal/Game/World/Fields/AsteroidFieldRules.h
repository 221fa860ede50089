#pragma once
// The numbers of the asteroid field around the followed point: how many asteroids of each size
// and how far out, which template a variant loads, where an asteroid starts, where one that
// fell behind comes back (the square cone ahead), when the streaming pass runs, how an asteroid
// fades with distance and what a killed one asks for. Pure functions shared by the asteroid
// manager, the asteroids and their tests.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

namespace AsteroidField
{
constexpr uint32_t largestCount = 300;
constexpr int sizeCount = 3;

struct SizeRule
{
    float radius = 0.0f;
    int32_t count = 0;
    float lowScale = 1.0f; // times the scale base
    float highScale = 1.0f;
};

// The count clamped to 300.
uint32_t clampCount(uint32_t count);
// Size k of a field: radius 0.25 / 0.5 / 1.0 of the field radius, count 0.6 / 0.3 / 0.1 of the
// maximum count (truncated); any other size gets radius 0, count 0 and scale 1.
SizeRule sizeRule(int size, uint32_t maximumCount, float fieldRadius);
// "..//XML//Asteroids//Asteroid" + digit + ".xml": 0 -> "0", 1 and 2 -> "1", 3 -> "3", else no digit.
std::string templatePath(int variant);
// Start position in the cube of half extent 0.8 x radius around the point, from three uniform
// draws in [0, 1).
Ogre::Vector3 startPosition(const Ogre::Vector3& point, float radius, float u1, float u2, float u3);
// The travel frame: the shortest rotation from +Z onto the heading (identity for a zero heading).
Ogre::Quaternion travelFrame(const Ogre::Vector3& heading);
// Where an asteroid that fell behind comes back: the point + normalise(Z + a1 X + a2 Y) x r in
// the frame's axes, with a1, a2 in [-0.5, 0.5) and r in [radius - band, radius).
Ogre::Vector3 respawnPosition(const Ogre::Vector3& point, const Ogre::Quaternion& frame, float a1, float a2, float r);
// Whether the streaming pass runs: at least 0.1 s of game time since the last one, or the point
// moved by 1 unit or more.
bool streamingDue(uint32_t gameMs, uint32_t lastMs, const Ogre::Vector3& point, const Ogre::Vector3& lastPoint);
// Alpha at squared distance d2: 1 within the clear distance, 0 beyond the fade distance, linear
// in the squared distance between.
float distanceAlpha(float d2, float clearSquared, float fadeSquared);
// Units a killed asteroid of the mean scale asks for: 1 to 10.
int killSpawnCount(float meanScale);
// Seconds of the kill flash at squared distance e from the viewer: 2.5 near to 1.0 far.
float killFlashSeconds(float squaredDistance);
// Whether an asteroid drifts: the draw (modulo 101, in hundredths) must not exceed p.
bool drifts(uint32_t draw, float probability);
}
