/*
 * Sweeps launched blades through an arc at the cannons, pushing and damaging what the rays along
 * them meet. prepareVolley opens a swing by setting swingState, the turn and the start angle, and
 * has to run before setUpLaunched, which files a launched blade under a cannon of that turn. step
 * then derives the progress from game time, poses the blades and casts rays up to the present
 * angle. frameStep draws trails from the swingProgress and sweepAngle that step left behind. While
 * swingState is not 0 pulls are held back; endSwing, also reached through resetState, returns the
 * weapon to rest.
 */
#include "Game/Units/Weapons/WeaponProjectileLoadedMelee.h"

#include "Game/Units/Players/Player.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Element.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/ModelObject.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float degreesToRadians = 3.1415927f / 180.0f;
constexpr float halfPi = 3.1415927f * 0.5f;

float secondsSince(uint32_t stamp)
{
    return static_cast<float>(GameClock::currentGameMs() - stamp) * 0.001f;
}

// Without a clock the step counts as 0.01 s, so the spin and the damage in step still have a
// length of time to work with.
float logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.01f;
}

// Scaled by timeScale, so the range meshes neither turn nor fade in while that is 0; without a
// clock the frame counts as 0 s.
float frameSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->timeScale * clock->renderStepSeconds : 0.0f;
}

// An exponent of 0 or less leaves the result at 1.
float powerOf(float base, int exponent)
{
    float result = 1.0f;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}
}

WeaponProjectileLoadedMelee::WeaponProjectileLoadedMelee(XmlElement* element, ComponentOwner* owner)
    : WeaponProjectileLoaded(element, owner)
{
    trailChainSet = 0;
    trailLength = trailPointCount;
    ownerColour = getOwnerColour();
    loadMeleeData(element);
    weaponType = WeaponFactory::projectileLoadedMelee;
    // One slot per cannon, under the same index as in cannons; null means that the cannon holds no
    // blade.
    swungProjectiles.assign(cannons.size(), nullptr);
    // The weapon is built inside its owner's constructor, before the owner is a human unit: the
    // owner's player tells whether a player flies it.
    const Player* player = getOwnerPlayer();
    if (player && player->getAdversary() == 0)
    {
        // The mesh takes one uniform size from the largest axis: a final scale of (1, 2, 3) gives
        // a size of 3 in all directions.
        const Ogre::Vector3 finalScale = getLoadFinalScale();
        const float size = std::max({finalScale.x, finalScale.y, finalScale.z});
        for (const WeaponCannon& cannon : cannons)
            rangeMeshes.push_back(std::make_unique<ModelObject>("meleerange.mesh", Ogre::Vector3(size), this,
                                                                cannon.firingPosition, Ogre::Quaternion::IDENTITY));
    }
    // Virtual dispatch cannot reach a further derived class during construction, so the call names
    // this class outright. It comes after the meshes are built because it also sets their first
    // alpha.
    WeaponProjectileLoadedMelee::reset();
}

// Trail chains and blades are borrowed from managers and handed back here. The blades are only
// dropped while the projectile manager still exists, and the range meshes, which were given this
// weapon, go before the base class is torn down.
WeaponProjectileLoadedMelee::~WeaponProjectileLoadedMelee()
{
    releaseTrails();
    if (Singleton<ProjectileManager>::instance)
        for (Projectile*& blade : swungProjectiles)
            dropProjectile(blade);
    rangeMeshes.clear();
}

void WeaponProjectileLoadedMelee::loadMeleeData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponProjectileLoadedMeleeData") : nullptr;
    if (!data)
        return;
    // A value replaces the field only when the query reports success with 0 and the number is
    // finite. A missing attribute or a NaN therefore leaves the former value, and no NaN reaches
    // the swing angles.
    for (const auto& [name, field] : {std::pair<const char*, float*>{"SwingTime", &swingTime}, {"SwingAngle", &swingAngle}})
    {
        float value = *field;
        if (data->queryFloatAttribute(name, &value) == 0 && std::isfinite(value))
            *field = value;
    }
}

// Writes the base data first, then a block with the same names that loadMeleeData reads. The angle
// stays in degrees in both directions.
void WeaponProjectileLoadedMelee::saveMeleeData(XmlElement* element)
{
    if (!element)
        return;
    saveLoadedData(element);
    XmlElement* data = new XmlElement("WeaponProjectileLoadedMeleeData");
    data->setFloatAttribute("SwingTime", swingTime);
    data->setFloatAttribute("SwingAngle", swingAngle);
    element->linkEndChild(data);
}

// Going through resetState ends a swing that is under way, so its blades and chains are handed
// back and not merely forgotten when the counters return to 0.
void WeaponProjectileLoadedMelee::reset()
{
    WeaponProjectileLoaded::reset();
    resetState();
    swingProgress = 0.0f;
    sweepStep = 0.0f;
    sweepAngle = 0.0f;
    swingStart = 0;
    swingState = 0;
    swingTurn = 0;
    for (const auto& mesh : rangeMeshes)
        mesh->setAlpha(rangeAlphaAtReset);
}

// The swing is ended before the base activates the weapon, so no blade of an earlier swing keeps a
// cannon's slot occupied.
void WeaponProjectileLoadedMelee::setActive(bool withEffects)
{
    resetState();
    resetState();
    WeaponProjectileLoaded::setActive(withEffects);
}

void WeaponProjectileLoadedMelee::refresh()
{
    WeaponProjectileLoaded::refresh();
    resetState();
}

// Gives null both for an index out of range and for a cannon that holds no blade, so callers need
// a single check.
Projectile* WeaponProjectileLoadedMelee::getSwungProjectile(int cannon) const
{
    return cannon >= 0 && static_cast<size_t>(cannon) < swungProjectiles.size()
               ? swungProjectiles[static_cast<size_t>(cannon)]
               : nullptr;
}

// During a swing the pull does not reach the base class, here and in onPull, so a held trigger
// cannot start a volley over the blades that are still out.
void WeaponProjectileLoadedMelee::whilePulled()
{
    if (swingState == 0)
        WeaponProjectileLoaded::whilePulled();
}

void WeaponProjectileLoadedMelee::onPull()
{
    if (swingState == 0)
        WeaponProjectileLoaded::onPull();
}

// The turn is multiplied on the right and so acts in the muzzle's own frame: the arc tilts along
// with the ship instead of staying level in the world.
Ogre::Quaternion WeaponProjectileLoadedMelee::turnedMuzzle(int cannon, float angle)
{
    return getTurretMuzzleOrientation(cannon) * Ogre::Quaternion(Ogre::Radian(angle), Ogre::Vector3::UNIT_Y);
}

Ogre::Quaternion WeaponProjectileLoadedMelee::getHeldOrientation(int cannon)
{
    // The loaded blades wait at the start of the swing.
    return turnedMuzzle(cannon, -swingAngle * 0.5f * degreesToRadians);
}

// The swing.

float WeaponProjectileLoadedMelee::easedProgress(float timeShare)
{
    // The clamp holds a late step at the end of the swing. Half of the time already gives 1 - 0.5
    // * 0.5 = 0.75 of the progress.
    const float t = std::clamp(timeShare, 0.0f, 1.0f);
    return std::clamp(1.0f - (1.0f - t) * (1.0f - t), 0.0f, 1.0f);
}

// Runs from minus half the angle to plus half, with a second easing on top of easedProgress. For
// 90 degrees, p = 0 gives -45, p = 0.5 gives 90 * 0.9375 - 45 = 39.4 and p = 1 gives 45.
float WeaponProjectileLoadedMelee::swingDegrees(float angle, float p)
{
    return angle * (1.0f - powerOf(1.0f - p, 4)) - angle * 0.5f;
}

// The three pieces meet without a jump: 0.05 gives 0.5, 0.1 to 0.4 gives 1, 0.7 gives 0.5 again
// and 1 gives 0, so the blade has faded out when endSwing drops it.
float WeaponProjectileLoadedMelee::bladeAlpha(float p)
{
    if (p < 0.1f)
        return p / 0.1f;
    if (p > 0.4f)
        return 1.0f - (p - 0.4f) / 0.6f;
    return 1.0f;
}

// A length of 10 gives atan(0.1), about 0.0997 radians or 5.7 degrees. A negative length gives a
// negative step, which step() handles apart.
float WeaponProjectileLoadedMelee::sweepStepFor(float zScale)
{
    return std::atan(1.0f / zScale);
}

void WeaponProjectileLoadedMelee::prepareVolley()
{
    swingState = 1;
    setUpTrails();
    // The swing keeps the turn it began with; setUpLaunched and frameStep ask for this copy, so a
    // later change of firingTurn does not move the blades to other cannons.
    swingTurn = firingTurn;
    swingStart = GameClock::currentGameMs();
    // The rays begin at the same angle at which getHeldOrientation holds the loaded blades.
    sweepAngle = -swingAngle * 0.5f * degreesToRadians;
    raysTested = 0;
}

// The base sets the object up first. Anything that is not a projectile is left at that and takes
// no slot.
void WeaponProjectileLoadedMelee::setUpLaunched(Element* object)
{
    WeaponProjectileLoaded::setUpLaunched(object);
    Projectile* blade = object ? object->asProjectile() : nullptr;
    if (!blade)
        return;
    attachToHull(blade);
    swungProjectiles.resize(cannons.size(), nullptr);
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        // The blade goes to the first cannon that fires in this turn and is still free, so several
        // blades of one volley fill their cannons in index order.
        if (!cannons[cannon].firesInTurn(swingTurn) || swungProjectiles[cannon])
            continue;
        swungProjectiles[cannon] = blade;
        // Restarts the movement that animateMobileObjects plays, by setting its blend back to 0
        // and stamping its start.
        if (mobilityType != -1)
        {
            mobilityBlend = 0.0f;
            mobilityTime = GameClock::currentGameMs();
        }
        break;
    }
    sweepStep = sweepStepFor(blade->getScale().z);
}

void WeaponProjectileLoadedMelee::step()
{
    WeaponProjectileLoaded::step();
    // The slots are raw pointers to pooled projectiles, so the list is brought up to date before
    // any blade is touched; frameStep does the same.
    forgetLostShots(swungProjectiles);
    if (swingState == 0)
        return;
    // A weapon that stops working in mid-swing gives up its blades at once and does not finish the
    // arc.
    if (!isOperational())
    {
        endSwing();
        return;
    }
    // A swing time of 0 or less swings at once instead of dividing by it.
    const float share = swingTime > 0.0f ? secondsSince(swingStart) / swingTime : 1.0f;
    const float p = easedProgress(share);
    swingProgress = p;
    const float theta = swingDegrees(swingAngle, p) * degreesToRadians;
    bladeAlphaNow = bladeAlpha(p);
    const float dt = logicStepSeconds();
    for (size_t cannon = 0; cannon < swungProjectiles.size(); ++cannon)
    {
        Projectile* blade = swungProjectiles[cannon];
        if (!blade)
            continue;
        const int index = static_cast<int>(cannon);
        const Ogre::Vector3 facing = turnedMuzzle(index, theta) * Ogre::Vector3::UNIT_Z;
        Ogre::Quaternion current;
        blade->getOrientation(current);
        const Ogre::Vector3 bladeFacing = current * Ogre::Vector3::UNIT_Z;
        // Read from right to left: the present orientation is turned by the shortest way onto the
        // new facing, then spun about that facing. Starting from the present orientation lets the
        // spin add up from step to step.
        const Ogre::Quaternion turned = Ogre::Quaternion(Ogre::Radian(bladeSpin * dt), facing) *
                                        bladeFacing.getRotationTo(facing, Ogre::Vector3::UNIT_Y) * current;
        // The pose is written while the blade is off the hull, and it is hung on again afterwards,
        // so that the attachment is made at the new place.
        detachFromHull(blade);
        blade->setPosition(getMuzzlePosition(index));
        blade->setOrientation(turned);
        blade->setAlpha(bladeAlphaNow);
        attachToHull(blade);

        Ogre::Vector3 from;
        blade->getPosition(from);
        const float length = blade->getScale().z;
        float stepAngle = sweepStep;
        // A step that is not above 0 (a blade of negative length) would never finish the sweep:
        // such a blade tests one ray at the blade's angle.
        if (!(stepAngle > 0.0f) || sweepAngle + stepAngle == sweepAngle)
        {
            if (sweepAngle <= theta)
            {
                castRay(blade, from, (turnedMuzzle(index, theta) * Ogre::Vector3::UNIT_Z) * length, dt);
                sweepAngle = theta;
            }
            continue;
        }
        // The limit applies to what this step still has to cover. A blade of length 2000 swung
        // through 90 degrees at once would need about 3141 rays; the step is widened to 1.571 /
        // 1024, about 0.0015 radians.
        if ((theta - sweepAngle) / stepAngle > static_cast<float>(maximumRaysPerStep))
            stepAngle = (theta - sweepAngle) / static_cast<float>(maximumRaysPerStep);
        // The rays catch up with the blade at a fixed spacing, and sweepAngle stays just past
        // theta for the next step. The number of rays thus depends on the arc and not on the step
        // rate: 90 degrees at length 10 take 16 rays for one blade.
        while (sweepAngle <= theta)
        {
            castRay(blade, from, (turnedMuzzle(index, sweepAngle) * Ogre::Vector3::UNIT_Z) * length, dt);
            sweepAngle += stepAngle;
        }
    }
    // Tested after the rays, so the last stretch up to the end angle is still cut before the
    // blades are dropped.
    if (swingProgress >= 1.0f)
        endSwing();
}

void WeaponProjectileLoadedMelee::castRay(Projectile* blade, const Ogre::Vector3& from, const Ogre::Vector3& ray,
                                          float logicSeconds)
{
    ++raysTested;
    PhysicsManager* physics = Singleton<PhysicsManager>::instance;
    if (!physics)
        return;
    Ogre::Vector3 point;
    Ogre::Vector3 normal;
    ContactElement* touched = nullptr;
    btCollisionShape* part = nullptr;
    physics->rayTest(from, from + ray, point, normal, touched, part);
    Element* element = dynamic_cast<Element*>(touched);
    // A ray that meets the wielder (a blade reaching back over its own ship) stops there and cuts
    // nothing: the blade hangs on the wielder's hull, and a hit would damage the ship and the very
    // weapon that swings, which then ends the swing.
    if (!element || element == getOwnerElementOf() || element == blade)
        return;
    const float power = blade->getPower();
    // Human units are left unpushed. The division by the step length needs the check above 0; with
    // power 100 and a step of 0.01 s the impulse is 100 times the ray.
    if (!element->asUnitHuman() && logicSeconds > 0.0f)
    {
        Ogre::Vector3 position;
        element->getPosition(position);
        element->applyImpulse(ray * (power * 0.01f) / logicSeconds, point - position);
    }
    // What has lost its main hull can still be pushed, but it gives no sparks and takes no damage.
    if (!element->isMainHullAlive())
        return;
    const uint32_t now = GameClock::currentGameMs();
    // Many rays can hit within one step, so at most one spark is made per game millisecond, shared
    // by the blades of this weapon.
    if (now != lastHitEffect)
    {
        lastHitEffect = now;
        blade->sparkAt(point);
    }
    Ogre::ColourValue colour;
    blade->getColour(colour);
    // Damage is counted per ray: with power 100 and a step of 0.01 s a ray deals 1, and an object
    // crossed by five rays takes 5.
    element->applyHit(getOwnerElementOf(), power * logicSeconds, part, &colour, 1);
}

void WeaponProjectileLoadedMelee::frameStep()
{
    WeaponProjectileLoaded::frameStep();
    forgetLostShots(swungProjectiles);
    const float s = frameSeconds();
    for (const auto& mesh : rangeMeshes)
    {
        mesh->yaw(s);
        // Hidden during a swing, then faded in at 1 per second of scaled time. The upper limit
        // also brings the 0.4 set by reset down to 0.2 on the first frame.
        mesh->setAlpha(swingState != 0 ? 0.0f : std::min(mesh->getAlpha() + s, rangeAlphaAtRest));
    }
    if (swingState != 0)
    {
        // Read again each frame so that the trail follows a change of the owner's colour; without
        // an owner element the last colour stays.
        if (Element* owner = getOwnerElementOf())
            owner->getColour(ownerColour);
        for (size_t cannon = 0; cannon < swungProjectiles.size(); ++cannon)
        {
            Projectile* blade = swungProjectiles[cannon];
            if (blade && cannons[cannon].firesInTurn(swingTurn))
                updateTrail(static_cast<int>(cannon), blade, ownerColour);
        }
    }
    if (getSecondsSinceFire() > turnResetSeconds)
        resetFiringTurn();
}

void WeaponProjectileLoadedMelee::updateTrail(int cannon, Projectile* blade, const Ogre::ColourValue& colour)
{
    const size_t slot = static_cast<size_t>(cannon);
    // A cannon that got no chain is passed over, so its blade swings without a trail.
    if (slot >= trailChains.size() || trailChains[slot] == -1 || slot >= trailPoints.size())
        return;
    std::vector<ChainElement>& points = trailPoints[slot];
    points.resize(static_cast<size_t>(trailPointCount));
    const float p = swingProgress;
    // The tail stays at the start for the first half of the swing, then follows the blade.
    const float tailDegrees = p > 0.5f ? swingDegrees(swingAngle, p - 0.5f) : -swingAngle * 0.5f;
    const float tail = tailDegrees * degreesToRadians;
    // The points span the arc from the tail to the last ray angle. Twenty points have 19 gaps,
    // hence the division by one less.
    const float spacing = (sweepAngle - tail) / static_cast<float>(trailPointCount - 1);
    // Strongest in mid-swing: 1 at p = 0.5, falling to 0.5 at both ends.
    const float fade = 1.0f - std::fabs(2.0f * p - 1.0f) * 0.5f;
    Ogre::Vector3 position;
    blade->getPosition(position);
    const float length = blade->getScale().z;
    for (int k = 0; k < trailPointCount; ++k)
    {
        ChainElement& point = points[static_cast<size_t>(k)];
        const float offset = static_cast<float>(k - 10);
        point.position = position + (turnedMuzzle(cannon, tail + static_cast<float>(k) * spacing) *
                                     Ogre::Vector3::UNIT_Z) * length;
        // The width is 0 at the tail, widest at k = 10 with 0.3 of the length, and narrows to
        // about 0.057 of it at the blade.
        point.width = length * 0.6f * (0.5f - offset * offset * 0.5f / 100.0f);
        point.colour = colour * (bladeAlphaNow * fade * static_cast<float>(k) / static_cast<float>(trailPointCount));
    }
    if (GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        graphics->updateBillboardChain(trailChainSet, trailChains[slot], points);
}

void WeaponProjectileLoadedMelee::setUpTrails()
{
    // Old chains go back first, because the assignments below overwrite the numbers needed to
    // release them.
    releaseTrails();
    trailChains.assign(cannons.size(), -1);
    trailPoints.assign(cannons.size(), std::vector<ChainElement>(static_cast<size_t>(trailLength)));
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (!graphics)
        return;
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        trailChains[cannon] = graphics->acquireBillboardChain(trailChainSet);
        if (trailChains[cannon] != -1)
            graphics->updateBillboardChain(trailChainSet, trailChains[cannon], trailPoints[cannon]);
    }
}

// Marking each chain as -1 makes a repeated call harmless. The point lists end up empty, and
// updateTrail sizes them again before it writes.
void WeaponProjectileLoadedMelee::releaseTrails()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (int& chain : trailChains)
    {
        if (chain != -1 && graphics)
            graphics->releaseBillboardChain(trailChainSet, chain);
        chain = -1;
    }
    for (std::vector<ChainElement>& points : trailPoints)
        points.clear();
}

void WeaponProjectileLoadedMelee::dropSwing()
{
    for (Projectile*& blade : swungProjectiles)
        dropProjectile(blade);
    releaseTrails();
}

// The state is at rest before dropSwing runs, so an override of dropSwing sees no swing in
// progress.
void WeaponProjectileLoadedMelee::endSwing()
{
    swingProgress = 0.0f;
    sweepStep = 0.0f;
    sweepAngle = 0.0f;
    swingStart = 0;
    swingState = 0;
    swingTurn = 0;
    dropSwing();
}

void WeaponProjectileLoadedMelee::animateMobileObjects()
{
    if (mobilityBlend >= 1.0f || mobilityType != 5)
        return;
    const float p = std::min(secondsSince(mobilityTime) / 0.75f, 1.0f);
    // Swings out by a quarter turn and back within 0.75 s: fully out at p = 0.3, about 0.23 s in,
    // and half closed again at p = 0.65.
    const float q = p <= 0.3f ? halfPi * Math::remapClamped(p, 0.0f, 0.3f, 0.0f, 1.0f)
                              : halfPi - halfPi * Math::remapClamped(p, 0.3f, 1.0f, 0.0f, 1.0f);
    for (ModelObject* object : mobileObjects)
    {
        const Ogre::Vector3 rest = object->getInitialPosition();
        // The side on which a part rests decides its direction, so opposite parts turn in opposite
        // ways. x is asked before y, and a part at 0 in both stays still.
        if (rest.x > 0.0f)
            object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(q), Ogre::Vector3::UNIT_Y));
        else if (rest.x < 0.0f)
            object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-q), Ogre::Vector3::UNIT_Y));
        else if (rest.y > 0.0f)
            object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(-q), Ogre::Vector3::UNIT_X));
        else if (rest.y < 0.0f)
            object->setNodeOrientation(Ogre::Quaternion(Ogre::Radian(q), Ogre::Vector3::UNIT_X));
    }
    mobilityBlend = p;
}

// The look reaches the range meshes.

void WeaponProjectileLoadedMelee::setAlpha(float a)
{
    WeaponProjectileLoaded::setAlpha(a);
    // The factor works on the present alpha, and frameStep raises it again: 0.2 dimmed by 0.5
    // becomes 0.1 and climbs back while no swing is on.
    for (const auto& mesh : rangeMeshes)
        mesh->setAlpha(mesh->getAlpha() * a);
}

void WeaponProjectileLoadedMelee::setColours(const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                                             const std::vector<std::string>* names, bool makeDefault)
{
    WeaponProjectileLoaded::setColours(diffuse, emissive, names, makeDefault);
    for (const auto& mesh : rangeMeshes)
        mesh->setColours(diffuse, emissive, names, makeDefault);
}

void WeaponProjectileLoadedMelee::blendColours(float t, float red, float green, float blue,
                                               const std::vector<std::string>* names, bool skipDiffuse,
                                               bool skipEmissive)
{
    WeaponProjectileLoaded::blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
    for (const auto& mesh : rangeMeshes)
        mesh->blendColours(t, red, green, blue, names, skipDiffuse, skipEmissive);
}
