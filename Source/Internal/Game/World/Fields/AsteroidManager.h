#pragma once
// Keeps the asteroid field around the point the altar backdrop follows: a fixed number of
// asteroids of three sizes, each size within its own radius. An asteroid that falls behind is
// put back ahead, on a thin shell inside the square cone of the travel direction; asteroids fade
// with their distance. Pools hold the asteroids by template variant, one pool per size.

#include "Game/World/Fields/AsteroidFieldRules.h"
#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Elements/PoolManager.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <vector>

class Asteroid;
class EntityInstancer;

class AsteroidManager : public PoolManager
{
public:
    static constexpr int32_t poolCapacity = 400;

    AsteroidManager();
    ~AsteroidManager() override;
    AsteroidManager(const AsteroidManager&) = delete;
    AsteroidManager& operator=(const AsteroidManager&) = delete;

    // Refills the field around the followed point (the count clamped to 300); the asteroids
    // already active stay (callers that refill recycle first).
    void populate(uint32_t maximumCount, float fieldRadius, float respawnBand, float scaleBase);
    // One asteroid of the size and template variant at the position: a pooled one reset there,
    // else a new one built and scaled. Null (logged) when the template builds no element.
    Asteroid* loadAsteroid(int size, int variant, const Ogre::Vector3& position);
    void recycleAll();
    void reset();
    void fadeOutField();
    void fadeInField();
    void applyTint(const Ogre::ColourValue& colour);
    // Gives every active asteroid the area colour brought to weighted brightness 0.075 (black
    // for a colour too dark to scale), with no emission.
    void tintAsteroids(const Ogre::ColourValue& colour);
    // The tint a colour gives: red, green and blue scaled so that
    // sqrt(r^2 + (1.15 g)^2 + (0.95 b)^2) is 0.075; alpha kept.
    static Ogre::ColourValue asteroidTint(const Ogre::ColourValue& colour);
    // The last tint given, for the HUD pieces and the tests.
    Ogre::ColourValue getTint() const { return tint; }
    bool hasSolidAsteroid() const;

    // Every living active asteroid's logic step; nothing is recycled here.
    void update() override;
    // Visual updates and, at most every 0.1 s of game time or after a unit of travel, the
    // streaming pass; render steps only.
    void updateFrame() override;
    // Deletes every asteroid and restores the construction values. Three empty pools stay, so
    // the next populate works.
    void clear() override;
    void shiftOrigin(const Ogre::Vector3& offset);
    void scaleElements(const Ogre::Vector3& factors);

    void computeSizes();
    uint32_t getMaximumCount() const { return maximumCount; }
    const std::vector<ElementPool>& getPools() const { return pools; }
    const std::vector<float>& getSizeRadius() const { return sizeRadius; }
    const std::vector<int32_t>& getSizeCount() const { return sizeCount; }
    bool isFieldShown() const { return fieldShown; }
    bool isPreWarmPending() const { return preWarm; }
    // Passes of the streaming step so far (for tests and the benchmark).
    int getStreamingPasses() const { return streamingPasses; }
    // Runs the streaming pass now, as a render step past the gate would.
    void stream();
    // What draws the field's asteroids in instanced batches; null before the first asteroid is
    // built and where the render system cannot instance (the asteroids then draw one by one).
    EntityInstancer* getInstancer() const { return instancer.get(); }

private:
    void restoreDefaults();
    template <typename Function>
    void forEachActive(Function function) const;
    static bool isLimbus();
    // Hands a newly built asteroid's entities to the instancer.
    void drawInstanced(Asteroid* asteroid);

    float refreshInterval = 0.1f;
    float refreshDistance = 1.0f;
    uint32_t maximumCount = AsteroidField::largestCount;
    int32_t kindCount = AsteroidField::sizeCount;
    float fieldRadius = 2000.0f;
    float respawnBand = 10.0f;
    float scaleBase = 10.0f;
    bool preWarm = true;
    bool fieldShown = true;
    uint32_t lastRefreshMs = 0;
    Ogre::Vector3 lastFollowedPoint = Ogre::Vector3::ZERO;
    std::vector<ElementPool> pools;
    Ogre::ColourValue tint = Ogre::ColourValue::White;
    std::vector<float> sizeRadius;
    std::vector<int32_t> sizeCount;
    int streamingPasses = 0;
    std::unique_ptr<EntityInstancer> instancer;
};
