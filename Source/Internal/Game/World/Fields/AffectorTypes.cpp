/*
 * Holds the rules of the affectors as two tables indexed by type and a set of stateless curves.
 * The first table picks class, template and mesh; the second, together with the two fixed types 7
 * and 8, turns start scale and power into the five numbers. The growth, fade and visibility curves
 * share one eased cube, and the alpha curves take the resulting fade factor as their input.
 */
#include "Game/World/Fields/AffectorTypes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* spherePhysical = "..//XML//Affectors//AffectorSpherePhysical.xml";
constexpr const char* sphere = "..//XML//Affectors//AffectorSphere.xml";
constexpr const char* sphereNoGraphics = "..//XML//Affectors//AffectorSphereNoGraphics.xml";
constexpr const char* ring = "..//XML//Affectors//AffectorRing.xml";
constexpr const char* spherePhysicalNoGraphics = "..//XML//Affectors//AffectorSpherePhysicalNoGraphics.xml";
constexpr const char* sphereBurst = "..//XML//Affectors//AffectorSphereNoGraphicsSphereBurst.xml";

// The row index is the type, so rows must keep their order and match scaledRules. Types 0, 9 and
// 10 have identical rows here and differ only in their scaled rule.
const AffectorTypeInfo typeTable[AffectorTypes::count] = {
    {spherePhysical, AffectorClass::Plain, "", false},
    {sphere, AffectorClass::Spark, "", false},
    {sphereNoGraphics, AffectorClass::ItemRing, "", false},
    {ring, AffectorClass::Plain, "", false},
    {sphereNoGraphics, AffectorClass::DustRing, "", false},
    {sphereNoGraphics, AffectorClass::ShotgunRing, "", false},
    {sphereNoGraphics, AffectorClass::SphericalSpark, "", false},
    {spherePhysicalNoGraphics, AffectorClass::RadialRay, "", false},
    {spherePhysicalNoGraphics, AffectorClass::RadialRay, "", false},
    {spherePhysical, AffectorClass::Plain, "", false},
    {spherePhysical, AffectorClass::Plain, "", false},
    {sphere, AffectorClass::Plain, "", false},
    {sphereBurst, AffectorClass::SphericalSpark, "", true},
    {sphereNoGraphics, AffectorClass::SphericalSpark, "flame_I_1.mesh", false},
};

// Per scaled type: final scale = finalFactor x (p, or s for type 5), growth = growthFactor x p,
// life = lifeFactor x p (both capped), strength = strengthFactor x p.
struct ScaledRule
{
    float finalFactor;
    // When set, the final scale follows the start scale instead of the power.
    bool finalFromStart;
    float growthFactor;
    float lifeFactor;
    float strengthFactor;
};

// The rows of 7 and 8 are never read, as computeNumbers returns before reaching them; they keep
// the later indexes aligned.
const ScaledRule scaledRules[AffectorTypes::count] = {
    {1.0f, false, 0.05f, 0.05f, 1000.0f},     // 0
    {0.5f, false, 0.04f, 0.08f, 10000.0f},    // 1
    {10.0f, false, 0.05f, 0.05f, 1000.0f},    // 2
    {0.5f, false, 0.05f, 0.05f, 10000.0f},    // 3
    {0.5f, false, 0.05f, 0.05f, 10000.0f},    // 4
    {1.0f, true, 0.06f, 0.06f, 10000.0f},     // 5: never grows
    {0.5f, false, 0.05f, 0.05f, 10000.0f},    // 6
    {0.0f, false, 0.0f, 0.0f, 0.0f},          // 7: fixed
    {0.0f, false, 0.0f, 0.0f, 0.0f},          // 8: fixed
    {1.0f, false, 0.0005f, 0.0005f, 1000.0f}, // 9
    {1.0f, false, 0.1f, 0.1f, 100000.0f},     // 10
    {1.0f, false, 0.05f, 0.05f, 1000.0f},     // 11
    {10.0f, false, 0.5f, 1.0f, 10000.0f},     // 12
    {0.5f, false, 0.05f, 0.05f, 10000.0f},    // 13
};

float clamp01(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

// Fast at first, then levelling off: half the duration already gives 1 - 0.5^3 = 0.875. Past the
// end the cube turns negative and the clamp holds the result at 1. Callers must rule out a zero
// duration.
float easedCube(float elapsed, float duration)
{
    const float rest = 1.0f - elapsed / duration;
    return clamp01(1.0f - rest * rest * rest);
}
}

namespace AffectorTypes
{
const AffectorTypeInfo* find(int32_t type)
{
    return type >= 0 && type < count ? &typeTable[type] : nullptr;
}

bool computeNumbers(int32_t type, float s, float p, AffectorNumbers& numbers)
{
    if (!find(type))
        return false;
    // Ignores s and starts at its final scale; the life time of 0 makes it permanent. Power 2
    // gives scales 20 and 20 and strength 10000.
    if (type == 7)
    {
        numbers = {10.0f * p, 10.0f * p, 1.0f, 0.0f, 5000.0f * p};
        return true;
    }
    // Also permanent: it grows from 1 to 120 in 2 s whatever the request, and only the strength
    // follows p.
    if (type == 8)
    {
        numbers = {1.0f, 120.0f, 2.0f, 0.0f, 100.0f * p};
        return true;
    }
    const ScaledRule& rule = scaledRules[type];
    numbers.startScale = s;
    numbers.finalScale = rule.finalFactor * (rule.finalFromStart ? s : p);
    // Only the times are capped, not scale or strength. Type 12 at power 20 grows for 10 s, and
    // its life of 20 s is cut to 15.
    numbers.growthTime = std::min(rule.growthFactor * p, longestTime);
    numbers.lifeTime = std::min(rule.lifeFactor * p, longestTime);
    numbers.strength = rule.strengthFactor * p;
    return true;
}

std::vector<AffectorMaskRequest> maskRequests(uint32_t mask, float multiplier, float size)
{
    // With multiplier 2 and size 3, k is 6, so bit 0x8 asks for type 9 with start scale 12 and
    // power 120.
    const float k = multiplier * size;
    std::vector<AffectorMaskRequest> requests;
    if (mask & 0x4u)
        requests.push_back({0, k, k});
    if (mask & 0x8u)
        requests.push_back({9, 2.0f * k, 20.0f * k});
    if (mask & 0x10u)
        requests.push_back({2, k, k});
    if (mask & 0x2000u)
        requests.push_back({11, k, k});
    return requests;
}

float growthFactor(float elapsed, float growthTime)
{
    if (growthTime <= 0.0f)
        return 1.0f;
    return easedCube(elapsed, growthTime);
}

float fadeFactor(float elapsed, float lifeTime)
{
    if (lifeTime == 0.0f)
        return 0.1f;
    return easedCube(elapsed, lifeTime);
}

float visibility(float elapsed, float lifeTime)
{
    if (lifeTime == 0.0f)
        return 0.5f;
    const float a = easedCube(elapsed, lifeTime);
    // The peak comes early, because the eased life passes 0.5 at about 21 % of the life time; at
    // half time visibility is already down to 0.25.
    return clamp01(1.0f - std::fabs(2.0f * a - 1.0f));
}

Ogre::Vector3 pushForce(const Ogre::Vector3& centre, const Ogre::Vector3& point, float growth, float strength,
                        float factor)
{
    const Ogre::Vector3 d = point - centre;
    // d is not normalised, so beyond distance 1 the push falls with the distance, not its square.
    // The floor avoids a division by zero and lets the push shrink to nothing at the centre. At
    // growth 0.5, strength 1000, factor 1 and distance 10 it is 10 x 500 / 100 = 50.
    const float r2 = std::max(d.squaredLength(), 1.0f);
    const float k = (1.0f - growth) * strength;
    return d * k / (r2 * factor);
}

Drain radialRayDrain(float life, float maximumLife, float factor)
{
    Drain drain;
    const float floor = 0.6f * maximumLife;
    // The returned life is then the default 0, not the element's life, so drained must be checked
    // first.
    if (life <= floor)
        return drain;
    drain.drained = true;
    drain.fraction = 4.0f * factor;
    drain.life = life - 4.0f * factor * maximumLife;
    // The last drain is cut to what is left above the floor: life 62 of 100 with factor 0.01 would
    // fall to 58, so it becomes 60 and the fraction 0.02.
    if (drain.life < floor)
    {
        drain.life = floor;
        drain.fraction = maximumLife > 0.0f ? (life - floor) / maximumLife : 0.0f;
    }
    return drain;
}

float triangleAlpha(float f)
{
    if (f <= 0.5f)
        return 0.4f * f;
    return 0.2f - 0.4f * (std::min(f, 1.0f) - 0.5f);
}

float shotgunAlpha(float f)
{
    if (f <= 0.14f)
        return 0.5f * f / 0.14f;
    // 0.86 is 1 - 0.14, which brings the alpha to exactly 0 at f = 1.
    return 0.5f - 0.5f * (std::min(f, 1.0f) - 0.14f) / 0.86f;
}

float shotgunProgress(float f, int index)
{
    // Rings start one after another but all finish at f = 1: ring 3 starts at 0.3 and is halfway
    // at 0.65. The index must stay below 10, or 1 - start reaches zero.
    const float start = 0.1f * static_cast<float>(index);
    if (f < start)
        return 0.0f;
    return (std::min(f, 1.0f) - start) / (1.0f - start);
}
}
