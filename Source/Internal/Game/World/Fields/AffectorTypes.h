#pragma once
// What an affector request turns into: the class and template file of each AffectorType, the
// five numbers (start scale, final scale, growth time, life time, strength) that a type's rule
// makes of the request's start scale s and power p, and the curves every affector and affector
// kind follows over its life. Pure functions, shared by the affector manager, the affectors and
// their tests.

#include <OgreVector.h>

#include <cstdint>
#include <vector>

// The look and behaviour class an affector type is built as.
enum class AffectorClass
{
    Plain,
    Spark,
    ItemRing,
    DustRing,
    ShotgunRing,
    SphericalSpark,
    RadialRay
};

struct AffectorTypeInfo
{
    const char* templatePath;
    AffectorClass kind;
    const char* meshName; // spherical sparks only: "" for the default mesh
    bool burst;           // spherical sparks only
};

struct AffectorNumbers
{
    float startScale = 0.0f;
    float finalScale = 0.0f;
    float growthTime = 0.0f; // seconds
    float lifeTime = 0.0f;   // seconds; 0 is permanent
    float strength = 0.0f;
};

// One affector that an effects mask asks for.
struct AffectorMaskRequest
{
    int32_t type;
    float startScale;
    float power;
};

namespace AffectorTypes
{
constexpr int32_t count = 14;
// Growth and life times of the scaled types stop here.
constexpr float longestTime = 15.0f;

// Null for a value that is no affector type.
const AffectorTypeInfo* find(int32_t type);
// False (numbers untouched) for a value that is no affector type.
bool computeNumbers(int32_t type, float s, float p, AffectorNumbers& numbers);
// The affectors of mask bits 0x4, 0x8, 0x10 and 0x2000, in that order, for an element of the
// given size; the other bits ask for none.
std::vector<AffectorMaskRequest> maskRequests(uint32_t mask, float multiplier, float size);

// clamp(1 - (1 - elapsed / growthTime)^3, 0, 1); 1 at once for a zero growth time.
float growthFactor(float elapsed, float growthTime);
// The kinds' fade factor: 0.1 while permanent, else the eased life clamp(1 - (1 - e / L)^3, 0, 1).
float fadeFactor(float elapsed, float lifeTime);
// Visibility over life: 0.5 while permanent; else rises from 0 to 1 at mid eased life and back to 0.
float visibility(float elapsed, float lifeTime);
// The push on a hull touched at point: (point - centre) x (1 - g) x strength / (r2 x factor),
// r2 = the squared distance raised to 1. Zero at the centre.
Ogre::Vector3 pushForce(const Ogre::Vector3& centre, const Ogre::Vector3& point, float growth, float strength,
                        float factor);

// The radial ray's drain of a swallowable element per contact: 4 x factor of the maximum life,
// never below 60 % of it. drained is false when life is already at or under that floor.
struct Drain
{
    bool drained = false;
    float life = 0.0f;
    float fraction = 0.0f; // how far the element's colour blends towards the followed one
};
Drain radialRayDrain(float life, float maximumLife, float factor);

// The kinds' alpha curves over the fade factor f.
float triangleAlpha(float f);  // rises to 0.2 at f = 0.5, back to 0 at f = 1
float shotgunAlpha(float f);   // rises to 0.5 at f = 0.14, back to 0 at f = 1
// Shotgun ring i: how far through its own motion the ring is (0 until f reaches 0.1 i).
float shotgunProgress(float f, int index);
}
