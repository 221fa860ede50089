/*
 * Fills one pool of asteroids per size around a followed point and keeps them there as that point
 * travels. populate sets the counts and radii, then loadAsteroid takes each asteroid from its
 * size's pool or builds, scales and instances a new one. From then on update runs the logic steps,
 * while updateFrame runs the visuals and, past a gate, stream, which moves asteroids that lie
 * outside their radius. The fades and stream share fieldShown, so a hidden field stays hidden
 * while it streams. sizeRadius and sizeCount are indexed like the pools and must be rebuilt by
 * computeSizes whenever the values behind them change.
 */
#include "Game/World/Fields/AsteroidManager.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/World/Fields/Asteroid.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Managers/HighlightAnimator.h"
#include "GameEngine/Scene/EntityInstancer.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/SceneChange.h"
#include "GameEngine/Scene/SubEntitySet.h"

#include <OgreEntity.h>

#include <cmath>

namespace
{
Ogre::Vector3 followedPoint()
{
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    return backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO;
}

// A value in [0, 1) from two generator steps.
float draw(RandomGenerator& random)
{
    // The first step's result is dropped on purpose of the two-step scheme; another number of
    // steps would shift every later value taken from the shared generator.
    random.advance();
    return RandomGenerator::unitFloat(random.advance());
}

Asteroid* asAsteroid(Element* element)
{
    return element ? element->asAsteroid() : nullptr;
}
}

AsteroidManager::AsteroidManager()
{
    // Most of the field's asteroids are opaque and alike: they draw through shared materials.
    SubEntitySet::shareWhenOpaque("Asteroid");
    // Starting from the present time and point makes the first streaming pass wait for the gate
    // like the later ones.
    lastRefreshMs = GameClock::currentGameMs();
    lastFollowedPoint = followedPoint();
    // Built while empty: a pool is copied only before it holds anything.
    pools.reserve(static_cast<size_t>(kindCount));
    for (int size = 0; size < kindCount; ++size)
        pools.emplace_back(poolCapacity);
    computeSizes();
}

AsteroidManager::~AsteroidManager()
{
    // In a destructor this call reaches this class's own clear, which releases the instancer
    // before the pools' asteroids.
    clear();
}

bool AsteroidManager::isLimbus()
{
    const AreaCatalogue* areas = Singleton<AreaCatalogue>::instance;
    return areas && areas->isCurrentAreaLimbus();
}

void AsteroidManager::computeSizes()
{
    sizeRadius.clear();
    sizeCount.clear();
    for (int size = 0; size < kindCount; ++size)
    {
        // The rule depends on the maximum count and field radius, so populate and restoreDefaults
        // call this after setting them.
        const AsteroidField::SizeRule rule = AsteroidField::sizeRule(size, maximumCount, fieldRadius);
        sizeRadius.push_back(rule.radius);
        sizeCount.push_back(rule.count);
    }
}

void AsteroidManager::populate(uint32_t count, float radius, float band, float base)
{
    maximumCount = AsteroidField::clampCount(count);
    fieldRadius = radius;
    respawnBand = band;
    scaleBase = base;
    computeSizes();
    const Ogre::Vector3 point = followedPoint();
    // preWarm must still be set during these loads, or loadAsteroid would turn each variant into
    // 3. Recycling then frees the asteroids for later use, and clearing the flag lets the loop
    // below fill the limbus with its own variant. Outside the limbus the flag stays set for a
    // later populate.
    if (preWarm && isLimbus())
    {
        // The variants 0 to 2 of the other areas, built ahead so leaving the limbus builds none.
        for (int size = 0; size < kindCount; ++size)
            for (int j = 0; j < sizeCount[static_cast<size_t>(size)]; ++j)
                loadAsteroid(size, j % 3, Ogre::Vector3::ZERO);
        recycleAll();
        preWarm = false;
    }
    RandomGenerator& random = RandomGenerator::shared();
    for (int size = 0; size < kindCount; ++size)
        for (int j = 0; j < sizeCount[static_cast<size_t>(size)]; ++j)
        {
            // The draws go into locals because C++ leaves the evaluation order of function
            // arguments open; this keeps the sequence of random values fixed.
            const float u1 = draw(random);
            const float u2 = draw(random);
            const float u3 = draw(random);
            // The variants take turns: a count of 7 gives 0, 1, 2, 0, 1, 2, 0. A null result is
            // ignored, so a template that fails only leaves the field smaller.
            loadAsteroid(size, j % 3,
                         AsteroidField::startPosition(point, sizeRadius[static_cast<size_t>(size)], u1, u2, u3));
        }
}

Asteroid* AsteroidManager::loadAsteroid(int size, int variant, const Ogre::Vector3& position)
{
    if (size < 0 || size >= static_cast<int>(pools.size()))
        return nullptr;
    // Once the pre-warm is over, the limbus overrides whatever variant the caller asked for.
    if (!preWarm && isLimbus())
        variant = 3;
    ElementPool& pool = pools[static_cast<size_t>(size)];
    Asteroid* asteroid = asAsteroid(pool.acquire(variant));
    if (asteroid)
        asteroid->reset(nullptr, &position, &Ogre::Quaternion::IDENTITY);
    else
    {
        // Only this branch picks a scale; a pooled asteroid is just reset at the new position.
        const float radius = sizeRadius[static_cast<size_t>(size)];
        const std::string path = AsteroidField::templatePath(variant);
        asteroid = new Asteroid(path, position, radius, radius * 0.9f);
        // The check comes before the pool and the instancer see the asteroid, so neither ever
        // holds one that was not built.
        if (Element::discardIfNotBuilt(asteroid, path))
            return nullptr;
        pool.add(asteroid, variant);
        drawInstanced(asteroid);
        // sizeRadius and sizeCount keep only part of the rule, so it is worked out again for its
        // scale limits. With a scaleBase of 10, a lowScale of 0.5 would give a lower limit of 5.
        const AsteroidField::SizeRule rule = AsteroidField::sizeRule(size, maximumCount, fieldRadius);
        const float low = rule.lowScale * scaleBase;
        const float high = rule.highScale * scaleBase;
        RandomGenerator& random = RandomGenerator::shared();
        // One draw scales a limbus asteroid evenly; elsewhere three draws stretch each axis by
        // itself.
        if (isLimbus())
            asteroid->setScale(Ogre::Vector3(random.uniform(low, high)));
        else
        {
            const float x = random.uniform(low, high);
            const float y = random.uniform(low, high);
            const float z = random.uniform(low, high);
            asteroid->setScale(Ogre::Vector3(x, y, z));
        }
    }
    // Pooled and new asteroids both pass here, so their fade is brought up to date without waiting
    // for a streaming pass.
    asteroid->updateFade();
    return asteroid;
}

void AsteroidManager::drawInstanced(Asteroid* asteroid)
{
    // Shadows need each asteroid as a caster of its own.
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if ((graphics && graphics->shadowsEnabled) || !EntityInstancer::isSupported())
        return;
    for (int index = 0; index < asteroid->getHullCount(); ++index)
    {
        const Component* hull = asteroid->getHull(index);
        Ogre::Entity* entity = hull ? hull->getEntity() : nullptr;
        if (!entity)
            continue;
        // The instancer is created on first need and is tied to the scene manager of the first
        // entity. Entities of another manager are skipped below and are not added to it.
        if (!instancer)
            instancer = std::make_unique<EntityInstancer>(entity->_getManager());
        if (entity->_getManager() != instancer->getSceneManager())
            continue;
        EntityInstancer* drawer = instancer.get();
        // The change may run later, so it captures plain pointers by value; the instancer and the
        // entity must both still exist when it runs.
        changeSceneNowOrLater(drawer, [drawer, entity] {
            drawer->attachToScene();
            drawer->add(entity);
        });
    }
}

template <typename Function>
void AsteroidManager::forEachActive(Function function) const
{
    // This walks the pools' active lists directly, so the function passed in must not load or
    // recycle asteroids.
    for (const ElementPool& pool : pools)
        for (const ElementPool::Entry& entry : pool.getActive())
            if (Asteroid* asteroid = asAsteroid(entry.object))
                function(asteroid);
}

void AsteroidManager::recycleAll()
{
    for (ElementPool& pool : pools)
        pool.recycleAll();
}

void AsteroidManager::reset()
{
    // Position and orientation are read out and handed back, so each asteroid starts afresh where
    // it is.
    forEachActive([](Asteroid* asteroid) {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        asteroid->getPosition(position);
        asteroid->getOrientation(orientation);
        asteroid->reset(nullptr, &position, &orientation);
    });
    fieldShown = true;
}

void AsteroidManager::fadeOutField()
{
    // Asteroids that are dead or not free keep their alpha. Clearing fieldShown makes stream hold
    // the others at zero and stops the visual updates in updateFrame.
    forEachActive([](Asteroid* asteroid) {
        if (asteroid->isFree() && !asteroid->isDead())
            asteroid->setAlpha(0.0f);
    });
    fieldShown = false;
}

void AsteroidManager::fadeInField()
{
    forEachActive([](Asteroid* asteroid) {
        if (asteroid->isFree() && !asteroid->isDead())
            asteroid->updateFade();
    });
    fieldShown = true;
}

// Scales the colour as asteroidTint does, but leaves the stored tint alone and passes a second
// colour with alpha 1, where tintAsteroids passes alpha 0.
void AsteroidManager::applyTint(const Ogre::ColourValue& colour)
{
    const float length = std::sqrt(colour.r * colour.r + (1.15f * colour.g) * (1.15f * colour.g) +
                                   (0.95f * colour.b) * (0.95f * colour.b));
    const float f = length < 1e-6f ? 0.0f : 0.075f / length;
    const Ogre::ColourValue main(colour.r * f, colour.g * f, colour.b * f, colour.a);
    // The element colour set's fixed second colour: no emission of its own.
    const Ogre::ColourValue second(0.0f, 0.0f, 0.0f, 1.0f);
    forEachActive([&](Asteroid* asteroid) { asteroid->setMaterialParameters(main, second, nullptr, true); });
}

Ogre::ColourValue AsteroidManager::asteroidTint(const Ogre::ColourValue& colour)
{
    // Pure green (0, 1, 0) has length 1.15, so f is about 0.0652 and the green result 0.0652;
    // weighted by 1.15 that is 0.075 again.
    const float length = std::sqrt(colour.r * colour.r + (1.15f * colour.g) * (1.15f * colour.g) +
                                   (0.95f * colour.b) * (0.95f * colour.b));
    // A black area leaves black asteroids, not a division by zero.
    const float f = length < 1e-6f ? 0.0f : 0.075f / length;
    return Ogre::ColourValue(colour.r * f, colour.g * f, colour.b * f, colour.a);
}

void AsteroidManager::tintAsteroids(const Ogre::ColourValue& colour)
{
    tint = asteroidTint(colour);
    const Ogre::ColourValue none(0.0f, 0.0f, 0.0f, 0.0f);
    forEachActive([&](Asteroid* asteroid) { asteroid->setMaterialParameters(tint, none, nullptr, true); });
}

bool AsteroidManager::hasSolidAsteroid() const
{
    // An empty field counts as solid. The answer is false only when there are active asteroids and
    // each is materialising or has no contact response.
    bool any = false;
    bool solid = false;
    forEachActive([&](Asteroid* asteroid) {
        any = true;
        if (!asteroid->isMaterialising() && asteroid->hasContactResponse())
            solid = true;
    });
    return !any || solid;
}

void AsteroidManager::update()
{
    for (ElementPool& pool : pools)
        pool.forEachActive([](Element* element) {
            if (Asteroid* asteroid = asAsteroid(element); asteroid && !asteroid->isDead())
                asteroid->update();
        });
}

void AsteroidManager::updateFrame()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!clock || !clock->renderStep)
        return;
    // Visuals run on every render step while the field is shown, ahead of the gate that limits
    // streaming.
    if (fieldShown)
        for (ElementPool& pool : pools)
            pool.forEachActive([](Element* element) {
                if (Asteroid* asteroid = asAsteroid(element); asteroid && !asteroid->isFinished())
                    asteroid->updateVisuals();
            });
    const Ogre::Vector3 point = followedPoint();
    if (!AsteroidField::streamingDue(clock->gameMs, lastRefreshMs, point, lastFollowedPoint))
        return;
    // The time and point are stored only when a pass runs, so short moves add up until they open
    // the gate.
    lastRefreshMs = clock->gameMs;
    lastFollowedPoint = point;
    stream();
}

void AsteroidManager::stream()
{
    ++streamingPasses;
    const Ogre::Vector3 point = followedPoint();
    const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
    const Ogre::Quaternion frame =
        AsteroidField::travelFrame(backdrop ? backdrop->getHeading() : Ogre::Vector3::ZERO);
    HighlightAnimator* highlights = Singleton<HighlightAnimator>::instance;
    RandomGenerator& random = RandomGenerator::shared();
    for (size_t size = 0; size < pools.size(); ++size)
    {
        const float radius = sizeRadius[size];
        for (const ElementPool::Entry& entry : pools[size].getActive())
        {
            Asteroid* asteroid = asAsteroid(entry.object);
            // Asteroids that are not free are left out of both the move and the fade.
            if (!asteroid || !asteroid->isFree())
                continue;
            Ogre::Vector3 position;
            asteroid->getPosition(position);
            if (position.squaredDistance(point) > radius * radius)
            {
                // The two offsets lie in [-0.5, 0.5), and r lies in the outermost band of the
                // radius. With radius 2000, band 10 and a draw of 0.5, r is 1995.
                const float a1 = draw(random) - 0.5f;
                const float a2 = draw(random) - 0.5f;
                const float r = radius - respawnBand + draw(random) * respawnBand;
                const Ogre::Vector3 next = AsteroidField::respawnPosition(point, frame, a1, a2, r);
                // Highlight effects are finished before the reset, while the asteroid is still at
                // its old place.
                if (highlights)
                    highlights->finishElementEffects(asteroid);
                asteroid->reset(nullptr, &next, nullptr);
            }
            if (asteroid->isDead())
                continue;
            // The fade comes after the move, so it is worked out from the new position.
            if (fieldShown)
                asteroid->updateFade();
            else
                asteroid->setAlpha(0.0f);
        }
    }
}

void AsteroidManager::clear()
{
    // The instancer lets go of the entities before they are deleted with their asteroids, once
    // the frame the render thread may be drawing (with its batches) has ended.
    if (instancer)
    {
        claimSceneFromRenderThread();
        // When the current scene manager is no longer the instancer's own, the instancer drops its
        // entities before it is destroyed.
        if (instancer->getSceneManager() != ModelObject::currentSceneManager())
            instancer->forgetEntities();
        instancer.reset();
    }
    for (ElementPool& pool : pools)
        pool.clear();
    restoreDefaults();
}

void AsteroidManager::restoreDefaults()
{
    // The pools are emptied but not rebuilt, so kindCount must stay equal to their number. preWarm
    // is set again because the asteroids built ahead have been deleted too.
    refreshInterval = 0.1f;
    refreshDistance = 1.0f;
    maximumCount = AsteroidField::largestCount;
    kindCount = AsteroidField::sizeCount;
    fieldRadius = 2000.0f;
    respawnBand = 10.0f;
    scaleBase = 10.0f;
    preWarm = true;
    fieldShown = true;
    computeSizes();
}

void AsteroidManager::shiftOrigin(const Ogre::Vector3& offset)
{
    // The remembered point moves with the asteroids, so a followed point shifted by the same
    // offset does not count as travel.
    lastFollowedPoint += offset;
    forEachActive([&](Asteroid* asteroid) { asteroid->translate(offset); });
}

void AsteroidManager::scaleElements(const Ogre::Vector3& factors)
{
    // The factors apply per axis: a scale of (10, 10, 10) with factors (1, 2, 1) gives a node
    // scale of (10, 20, 10).
    forEachActive([&](Asteroid* asteroid) { asteroid->setNodeScale(asteroid->getScale() * factors); });
}
