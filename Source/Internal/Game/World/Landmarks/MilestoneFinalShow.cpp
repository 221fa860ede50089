// The progress wheel's final show: the swarm of asteroids and rays aimed from the player's ship,
// the ring burst when the ship comes near, the whirl of arms and sparks, and the hand-over to
// the final boss fight.

#include "Game/World/Landmarks/Milestone.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Landmarks/GateManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Scene/ModelObject.h"

#include <OgreMath.h>

#include <algorithm>

namespace
{
// A fresh value in [0, 1).
float nextUnit()
{
    return RandomGenerator::unitFloat(RandomGenerator::shared().advance());
}

float randomTurn()
{
    return Ogre::Math::TWO_PI * nextUnit();
}

// Each coordinate (2 h r - h) x 20 for fresh values r.
Ogre::Vector3 scatterPosition(float halfSpan)
{
    // Separate statements fix the draw order as x, y, z; as constructor arguments the calls could
    // run in any order. A half span of 3 with r = 0.75 gives (4.5 - 3) x 20 = 30.
    const float x = (2.0f * halfSpan * nextUnit() - halfSpan) * 20.0f;
    const float y = (2.0f * halfSpan * nextUnit() - halfSpan) * 20.0f;
    const float z = (2.0f * halfSpan * nextUnit() - halfSpan) * 20.0f;
    return Ogre::Vector3(x, y, z);
}

const SessionManager* session()
{
    return Singleton<SessionManager>::instance;
}

Ogre::ColourValue primeColour()
{
    return session() ? session()->primeColour : Ogre::ColourValue::White;
}

Ogre::ColourValue finalColour()
{
    return session() ? session()->finalColour : Ogre::ColourValue::White;
}
}

// Appends to the model lists, so a second call would add a second set. Sparks and arms hang from
// anchorA and asteroids from anchorB; the rays have no parent and are placed in world space.
void Milestone::buildFinalShow()
{
    const Ogre::ColourValue last = finalColour();
    const Ogre::ColourValue sparkDiffuse(last.r, last.g, last.b, 1.0f);
    const Ogre::ColourValue sparkEmissive(last.r * 0.5f, last.g * 0.5f, last.b * 0.5f, 0.5f);
    for (int i = 0; i < sparkCount; ++i)
    {
        ModelObject* spark = new ModelObject("whirlspark" + std::to_string(i % 4) + ".mesh", Ogre::Vector3::UNIT_SCALE,
                                             anchorA, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        spark->setColours(sparkDiffuse, sparkEmissive, nullptr, false);
        sparks.push_back(spark);
    }
    const Ogre::ColourValue black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < armCount; ++i)
    {
        ModelObject* arm = new ModelObject("whirlarm.mesh", Ogre::Vector3::UNIT_SCALE, anchorA, Ogre::Vector3::ZERO,
                                           Ogre::Quaternion::IDENTITY);
        arm->setColours(black, black, nullptr, false);
        arms.push_back(arm);
    }
    const Ogre::ColourValue prime = primeColour();
    for (int i = 0; i < swarmAsteroidCount; ++i)
    {
        ModelObject* asteroid = new ModelObject("asteroid0.mesh", Ogre::Vector3(3.0f), anchorB, Ogre::Vector3::ZERO,
                                                Ogre::Quaternion::IDENTITY);
        asteroid->setColours(prime, prime, nullptr, false);
        asteroids.push_back(asteroid);
    }
    const float s = centreModel->getMaxScale();
    for (int i = 0; i < rayCount; ++i)
    {
        ModelObject* ray = new ModelObject("parallelray.mesh", Ogre::Vector3(s, s, 10000.0f * s), nullptr,
                                           Ogre::Vector3(1000000.0f), Ogre::Quaternion::IDENTITY);
        ray->setColours(prime, prime * 0.5f, nullptr, false);
        rays.push_back(ray);
    }
}

Ogre::Vector3 Milestone::targetPosition() const
{
    // The wheel's own place in the world, the owner's turn included, so that the rays point at
    // the wheel on a turned shrine too (and agree with the burst's distance).
    return centreModel->getWorldPosition();
}

// Writes out only on success. scatterSwarm and stepRays rely on this: they preset the position to
// the target, so without a ship the direction is zero and aimRay leaves the orientation alone.
bool Milestone::findPlayerPosition(Ogre::Vector3& out)
{
    const Unit* unit = session() ? session()->playerUnit : nullptr;
    if (!unit)
        return false;
    unit->getPosition(out);
    return true;
}

// Applies the shortest rotation from the ray's present Z axis to the direction instead of setting
// a fresh orientation, so the random roll is not reset each frame.
void Milestone::aimRay(ModelObject* ray, const Ogre::Vector3& from, const Ogre::Vector3& direction)
{
    ray->setWorldPosition(from);
    if (direction.isZeroLength())
        return;
    const Ogre::Vector3 axis = ray->getWorldOrientation() * Ogre::Vector3::UNIT_Z;
    ray->rotate(axis.getRotationTo(direction));
}

// Starts the swarm once the catalogue reports completion. At swarmState 1 the step methods recycle
// their models, at 0 they let them fade out, and below 0 stepSwarm does nothing.
void Milestone::scatterSwarm()
{
    const AreaCatalogue* catalogue = Singleton<AreaCatalogue>::instance;
    if (!finalShowEnabled || !catalogue || !catalogue->isAllComplete())
        return;
    swarmState = 1.0f;
    for (ModelObject* asteroid : asteroids)
    {
        asteroid->setNodePosition(scatterPosition(3.0f));
        asteroid->setScale(Ogre::Vector3((1.9f * nextUnit() + 0.1f) * 20.0f), false);
        asteroid->setAlpha(1.0f);
    }
    const Ogre::Vector3 target = targetPosition();
    Ogre::Vector3 player = target;
    findPlayerPosition(player);
    const Ogre::Vector3 direction = (target - player).normalisedCopy();
    for (ModelObject* ray : rays)
    {
        // The cross scale v doubles as the ray's phase, and random starts keep the rays from
        // pulsing together.
        const float v = 1.0f + nextUnit();
        ray->setScale(Ogre::Vector3(v, v, 10000.0f), false);
        aimRay(ray, player, direction);
        ray->roll(randomTurn());
        ray->setAlpha(rayAlpha(v));
    }
}

// Size serves as the animation clock: it grows each step and alpha follows from it. The clamp to
// 120 makes the final alpha exactly 0 (1 - 80 / 80), which the equality test needs.
bool Milestone::stepAsteroids(float d)
{
    bool allFaded = true;
    for (ModelObject* asteroid : asteroids)
    {
        asteroid->setScale(asteroid->getLocalScale() + Ogre::Vector3(30.0f * d), false);
        const float size = std::clamp(asteroid->getMaxScale(), 0.0f, 120.0f);
        const float alpha = swarmAlpha(size);
        asteroid->setAlpha(alpha);
        allFaded = allFaded && alpha == 0.0f;
        // Recycling happens at alpha 0, so the jump to a new place is not seen. At swarmState 0
        // nothing is recycled, so the asteroids stay faded and the swarm can end.
        if (swarmState == 1.0f && size >= 120.0f)
        {
            asteroid->setNodePosition(scatterPosition(4.0f));
            asteroid->setScale(Ogre::Vector3((0.9f * nextUnit() + 0.1f) * 20.0f), false);
        }
    }
    return allFaded;
}

bool Milestone::stepRays(float d)
{
    const Ogre::Vector3 target = targetPosition();
    Ogre::Vector3 player = target;
    // Without a ship there is nothing to stand the rays at: they stay hidden.
    const float fade = findPlayerPosition(player) ? rayDistanceFade(target.distance(player)) : 0.0f;
    const Ogre::Vector3 direction = (target - player).normalisedCopy();
    bool allFaded = true;
    for (ModelObject* ray : rays)
    {
        float v = ray->getLocalScale().x + d;
        // While the swarm runs, a phase past 2 starts over: 1.98 with d = 0.05 reaches 2.03 and
        // goes to 1. Otherwise the clamp holds it at 2, where the alpha is 0.
        const bool restart = swarmState == 1.0f && v > 2.0f;
        v = restart ? 1.0f : std::clamp(v, 1.0f, 2.0f);
        ray->setScale(Ogre::Vector3(v, v, ray->getLocalScale().z), false);
        aimRay(ray, player, direction);
        if (restart)
            ray->roll(randomTurn());
        const float ramp = std::clamp(rayAlpha(v), 0.0f, 1.0f);
        ray->setAlpha(fade * ramp);
        // The ramp alone decides, without the distance fade: rays hidden by distance or by a
        // missing ship must still run out their pulse before the whirl may start.
        allFaded = allFaded && ramp == 0.0f;
    }
    return allFaded;
}

// Leads from swarm to whirl. The ship coming within burstDistance, or a whirl already running,
// sets swarmState to 0; when both lists then report that they have faded, it becomes -1 and the
// whirl starts. Requiring state 1 for the burst keeps it to one per swarm.
void Milestone::stepSwarm()
{
    if (!finalShowEnabled || swarmState < 0.0f)
        return;
    const float d = frameStep();
    const bool asteroidsFaded = stepAsteroids(d);
    const bool raysFaded = stepRays(d);

    Ogre::Vector3 player;
    const Ogre::Vector3 centre = centreModel->getWorldPosition();
    if (swarmState == 1.0f && findPlayerPosition(player) && player.squaredDistance(centre) < burstDistance * burstDistance)
    {
        swarmState = 0.0f;
        if (AffectorManager* affectors = Singleton<AffectorManager>::instance)
        {
            // The burst sits off the centre along the owner's Z axis by the centre model's largest
            // scale. The request holds the addresses of where, turn and colour, so these locals
            // must live until createAffector returns.
            const Ogre::Vector3 axis = owner ? owner->getWorldOrientation() * Ogre::Vector3::UNIT_Z : Ogre::Vector3::UNIT_Z;
            const Ogre::Vector3 where = centre + axis * centreModel->getMaxScale();
            const Ogre::Quaternion turn = centreModel->getWorldOrientation();
            const Ogre::ColourValue colour = finalColour();
            AffectorRequest request;
            request.type = burstAffectorType;
            request.position = &where;
            request.orientation = &turn;
            request.startScale = 10.0f;
            request.power = 150.0f;
            request.colour = &colour;
            affectors->createAffector(request);
        }
    }
    if (whirlState >= 0.0f)
        swarmState = 0.0f;
    if (swarmState == 0.0f && asteroidsFaded && raysFaded)
    {
        swarmState = -1.0f;
        startWhirl();
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(bangSound, Ogre::Vector3::ZERO, 3.0f, 0.0f);
        if (GateManager* gates = Singleton<GateManager>::instance)
            gates->sealExitGates();
    }
}

// A whirlState of 0 lets stepWhirl run. The arms start one armSpacing apart, arm 0 at height 0 and
// the rest below it, so they rise into view one after another.
void Milestone::startWhirl()
{
    if (!finalShowEnabled)
        return;
    whirlState = 0.0f;
    if (const GameClock* clock = Singleton<GameClock>::instance)
    {
        whirlStartGameMs = static_cast<int32_t>(clock->gameMs);
        whirlStartRealMs = static_cast<int32_t>(clock->realMs);
    }
    for (size_t i = 0; i < arms.size(); ++i)
    {
        arms[i]->setNodePosition(Ogre::Vector3(0.0f, 0.0f, -armSpacing * static_cast<float>(i)));
        arms[i]->roll(randomTurn());
    }
}

// A lit spark loses 5 alpha per unit of d, so it is gone after 0.2. Only a faded one may light
// again, once e exceeds 2, with a chance of 1 in 101 per call; the rate of flashes therefore
// depends on how often this runs.
void Milestone::stepSparks(float e, float d)
{
    RandomGenerator& random = RandomGenerator::shared();
    for (ModelObject* spark : sparks)
    {
        if (spark->getAlpha() > 0.0f)
        {
            spark->setAlpha(std::max(spark->getAlpha() - 5.0f * d, 0.0f));
            continue;
        }
        if (e <= 2.0f || random.advance() % 101 != 0)
            continue;
        const AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance;
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playEffect(sparkSound, backdrop ? backdrop->getFollowedPoint() : Ogre::Vector3::ZERO, 0.6f, 0.3f);
        spark->setAlpha(1.0f);
        spark->setNodeOrientation(random.randomOrientation());
        const float x = random.uniform(-17.0f, 17.0f);
        const float y = random.uniform(-17.0f, 17.0f);
        const float z = random.uniform(1.0f, 17.0f);
        spark->setNodePosition(Ogre::Vector3(x, y, z));
        spark->setScale(Ogre::Vector3(random.uniform(4.0f, 16.0f)), false);
    }
}

void Milestone::stepArms(float d)
{
    for (size_t i = 0; i < arms.size(); ++i)
    {
        ModelObject* arm = arms[i];
        Ogre::Vector3 place = arm->getNodePosition() + Ogre::Vector3(0.0f, 0.0f, 3.0f * d);
        // The clamped height drives only the looks. Arms waiting below 0 get alpha 0, and so does
        // an arm on the step in which it wraps, which hides the jump.
        const float z = std::clamp(place.z, 0.0f, whirlTop);
        if (place.z >= whirlTop)
        {
            // Back to the bottom of the column, just below its neighbour.
            const ModelObject* before = i == 0 ? arms.back() : arms[i - 1];
            arm->setNodePosition(before->getNodePosition() - Ogre::Vector3(0.0f, 0.0f, armSpacing));
            arm->roll(randomTurn());
        }
        else
            arm->setNodePosition(place);
        arm->setAlpha(armAlpha(z));
        // The spin quickens with height, from 0.05 per unit of d at the bottom to 2 at the top;
        // half way up it is 0.975 + 0.05 = 1.025.
        arm->roll(((z / whirlTop) * 1.95f + 0.05f) * d);
        arm->setScale(Ogre::Vector3(z + 1.0f, z + 1.0f, arm->getLocalScale().z), false);
    }
}

// A zero timeScale halts the whirl unless onRealTime holds. pendingValue goes from 0 to 1 when the
// time is up and to 2 after the fight is requested, so later frames do not request it again while
// sparks and arms keep moving.
void Milestone::stepWhirl()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if (!finalShowEnabled || whirlState < 0.0f || !clock)
        return;
    if (clock->timeScale == 0.0f && !onRealTime())
        return;
    const float e = elapsedSince(whirlStartGameMs, whirlStartRealMs);
    if (pendingValue == 0 && e >= whirlSecondsToBoss)
        pendingValue = 1;
    const float d = frameStep();
    stepSparks(e, d);
    stepArms(d);
    if (pendingValue == 1)
    {
        startFinalBossFight();
        pendingValue = 2;
    }
}

// The mission advances only if its record carries finalGoalNotice with status 1 or 2, so an
// unrelated current mission is not closed. The targets are refreshed and the fight starts either
// way.
void Milestone::startFinalBossFight()
{
    GoalManager* goals = Singleton<GoalManager>::instance;
    if (!goals)
        return;
    MissionManager& missions = goals->missionManager;
    MissionRecord* record = missions.getCurrentRecord();
    if (record && record->goalNotice == finalGoalNotice && (record->status == 1 || record->status == 2))
    {
        record->status = 3;
        missions.advance();
    }
    goals->refreshTargets();
    goals->startBossFight(bossUnitType);
}

// A triangle over the phase: 1 gives 0, 1.25 gives 0.5, 1.5 gives 1 and 2 gives 0. Below 1 the
// result turns negative, so stepRays clamps it.
float Milestone::rayAlpha(float v)
{
    return v <= 1.5f ? (v - 1.0f) * 2.0f : 1.0f - (std::min(v, 2.0f) - 1.5f) * 2.0f;
}

// Fades in over the first 2 units of height and out over the last 2: z = 1 and z = whirlTop - 1
// both give 0.5.
float Milestone::armAlpha(float z)
{
    if (z <= 2.0f)
        return z * 0.5f;
    if (z >= whirlTop - 2.0f)
        return 1.0f - (z - (whirlTop - 2.0f)) * 0.5f;
    return 1.0f;
}

// Rises to 1 at size 40 and falls to 0 at 120, so 20 and 80 both give 0.5. Larger sizes would turn
// negative; stepAsteroids clamps first.
float Milestone::swarmAlpha(float size)
{
    return size <= 40.0f ? size / 40.0f : 1.0f - (size - 40.0f) / 80.0f;
}

// Gives 1 up to rayNearDistance, 0 from rayFarDistance on and 0.5 midway. The two constants must
// differ, or this divides by zero.
float Milestone::rayDistanceFade(float distance)
{
    return 1.0f - (std::clamp(distance, rayNearDistance, rayFarDistance) - rayNearDistance) /
                      (rayFarDistance - rayNearDistance);
}
