/*
 * Computes the asteroid field's numbers without keeping state: random draws, times and positions
 * all come in as arguments, so equal input gives equal results. One group sizes and places
 * asteroids, the other decides streaming, fading, drifting and the effects of a kill.
 */
#include "Game/World/Fields/AsteroidFieldRules.h"

#include <algorithm>

namespace AsteroidField
{
uint32_t clampCount(uint32_t count)
{
    return std::min(count, largestCount);
}

SizeRule sizeRule(int size, uint32_t maximumCount, float fieldRadius)
{
    static const float radiusShare[sizeCount] = {0.25f, 0.5f, 1.0f};
    static const float countShare[sizeCount] = {0.6f, 0.3f, 0.1f};
    static const float low[sizeCount] = {0.5f, 3.0f, 12.0f};
    static const float high[sizeCount] = {1.5f, 6.0f, 25.0f};
    SizeRule rule;
    if (size < 0 || size >= sizeCount)
        return rule;
    rule.radius = fieldRadius * radiusShare[size];
    // A maximum of 300 splits into 180, 90 and 30; truncation can make the sum fall short of other
    // maxima.
    rule.count = static_cast<int32_t>(static_cast<float>(maximumCount) * countShare[size]);
    rule.lowScale = low[size];
    rule.highScale = high[size];
    return rule;
}

std::string templatePath(int variant)
{
    std::string digit;
    if (variant == 0)
        digit = "0";
    else if (variant == 1 || variant == 2)
        digit = "1";
    else if (variant == 3)
        digit = "3";
    return "..//XML//Asteroids//Asteroid" + digit + ".xml";
}

Ogre::Vector3 startPosition(const Ogre::Vector3& point, float radius, float u1, float u2, float u3)
{
    // Radius 100 gives offsets from -80 up to 80 per axis, and draws of 0.5 give the point itself.
    const float h = radius * 0.8f;
    return point + Ogre::Vector3(u3 * 2.0f * h - h, u2 * 2.0f * h - h, u1 * 2.0f * h - h);
}

Ogre::Quaternion travelFrame(const Ogre::Vector3& heading)
{
    if (heading.isZeroLength())
        return Ogre::Quaternion::IDENTITY;
    // The second argument is the axis for a heading of exactly -Z, where the shortest rotation is
    // not unique.
    Ogre::Quaternion q = Ogre::Vector3::UNIT_Z.getRotationTo(heading.normalisedCopy(), Ogre::Vector3::UNIT_Y);
    q.normalise();
    return q;
}

Ogre::Vector3 respawnPosition(const Ogre::Vector3& point, const Ogre::Quaternion& frame, float a1, float a2, float r)
{
    Ogre::Vector3 x, y, z;
    frame.ToAxes(x, y, z);
    // Normalising first puts the result at distance r exactly; a1 = 0.5 alone tilts it about 27
    // degrees off the heading.
    return point + (z + a1 * x + a2 * y).normalisedCopy() * r;
}

bool streamingDue(uint32_t gameMs, uint32_t lastMs, const Ogre::Vector3& point, const Ogre::Vector3& lastPoint)
{
    // The unsigned difference stays right when the millisecond counter wraps.
    return gameMs - lastMs >= 100u || point.squaredDistance(lastPoint) >= 1.0f;
}

float distanceAlpha(float d2, float clearSquared, float fadeSquared)
{
    if (d2 <= clearSquared)
        return 1.0f;
    // Equal clear and fade distances never get here, so the divisor is not zero.
    if (d2 <= fadeSquared)
        return 1.0f - (d2 - clearSquared) / (fadeSquared - clearSquared);
    return 0.0f;
}

int killSpawnCount(float meanScale)
{
    const float s = std::min(std::max(meanScale, 0.0f), 150.0f);
    return std::max(1 + static_cast<int>(s / 150.0f * 9.0f), 1);
}

float killFlashSeconds(float squaredDistance)
{
    // The range is in squared units, so the shortest flash is reached at a distance of about 22.
    const float e = std::min(std::max(squaredDistance, 1.0f), 500.0f);
    return 2.5f - (e - 1.0f) / 499.0f * 1.5f;
}

bool drifts(uint32_t draw, float probability)
{
    // r takes 101 values from 0 to 1, both included, so even probability 0 lets a draw of 0 drift.
    const float r = static_cast<float>(draw % 101u) / 100.0f;
    return !(probability < r);
}
}
