/*
 * Drives a beam weapon through four states: idle, warming up, firing and cooling down. fire()
 * starts the warm-up, step() casts the rays, applies damage and changes state, and updateBeams()
 * draws from what step() left behind: beam ends, hit flags, warmUpProgress and beamStrength.
 * beamStrength runs through the whole cycle and feeds the gauges, the moving parts and the length
 * of the cool-down. Billboard chains and the looping sound are held from warm-up until
 * finishCoolDown(), which is the one way back to idle.
 */
#include "Game/Units/Weapons/WeaponLaser.h"

#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Weapons/WeaponFactory.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/PhysicsManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Scene/ModelObject.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;

uint32_t now()
{
    return GameClock::currentGameMs();
}

float secondsSince(uint32_t stamp)
{
    // Unsigned subtraction stays right when the millisecond counter wraps: a stamp of 4294967290
    // and a time of 10 give 16 ms. A stamp must not lie ahead of the clock, or the result becomes
    // huge.
    return static_cast<float>(now() - stamp) * 0.001f;
}

float timeScale()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->timeScale : 1.0f;
}

float frameSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->renderStepSeconds : 0.0f;
}

float logicStepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.01f;
}

// Rises linearly from 0 to 1 up to 0.5, then falls back to 0 at 1.
float triangle(float progress)
{
    return progress <= 0.5f ? 2.0f * progress : 1.0f - 2.0f * (progress - 0.5f);
}

// The mean extent of the element's main hull shape, its mean scale without a shape.
float elementSize(Element* element)
{
    const Component* hull = element ? element->getMainHull() : nullptr;
    if (!hull)
        return 1.0f;
    if (const btCollisionShape* shape = hull->getShape())
    {
        btVector3 low, high;
        btTransform identity;
        identity.setIdentity();
        // The box is taken in the shape's own axes, so the element's rotation does not change the
        // size. Extents of 2, 4 and 6 give 4.
        shape->getAabb(identity, low, high);
        const btVector3 extent = high - low;
        return (extent.x() + extent.y() + extent.z()) / 3.0f;
    }
    return hull->getMeanScale();
}

void setUniformScale(ModelObject& model, float s)
{
    const float kept = std::max(s, ModelObject::smallestScale);
    model.setLocalScale(Ogre::Vector3(kept, kept, kept));
}
}

WeaponLaser::WeaponLaser(XmlElement* element, ComponentOwner* owner)
    : WeaponWithCannons(element, owner), colour(getOwnerColour())
{
    loadLaserData(element);
    weaponType = WeaponFactory::laser;
    // The order matters: effects and beams are made per cannon, so the cannons must exist already,
    // and the reset at the end walks through sparks, rings and beams alike.
    createEffects();
    beams.resize(cannons.size());
    WeaponLaser::reset();
}

WeaponLaser::~WeaponLaser()
{
    // Chains and the sound slot belong to the managers and must be given back here; the models
    // free themselves through their unique pointers.
    releaseBeams();
}

void WeaponLaser::loadLaserData(XmlElement* element)
{
    XmlElement* data = element ? element->firstChildElement("WeaponLaserData") : nullptr;
    if (!data)
        return;
    data->queryFloatAttribute("FireDistance", &fireDistance);
    data->queryFloatAttribute("FireDamage", &fireDamage);
    data->queryFloatAttribute("WarmUpTime", &warmUpTime);
    data->queryFloatAttribute("CoolDownTime", &coolDownTime);
    data->queryFloatAttribute("MinimumFireTime", &minimumFireTime);
    data->queryFloatAttribute("MaximumFireTime", &maximumFireTime);
    data->queryFloatAttribute("Width", &width);
}

void WeaponLaser::saveWeaponData(XmlElement* element)
{
    if (!element)
        return;
    saveTurretData(element);
    XmlElement* data = new XmlElement("WeaponLaserData");
    data->setFloatAttribute("FireDistance", fireDistance);
    data->setFloatAttribute("FireDamage", fireDamage);
    data->setFloatAttribute("WarmUpTime", warmUpTime);
    data->setFloatAttribute("CoolDownTime", coolDownTime);
    data->setFloatAttribute("MinimumFireTime", minimumFireTime);
    data->setFloatAttribute("MaximumFireTime", maximumFireTime);
    data->setFloatAttribute("Width", width);
    element->linkEndChild(data);
}

void WeaponLaser::createEffects()
{
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        for (int index = 0; index < sparksPerCannon; ++index)
        {
            Flash spark;
            // Sparks get no parent, as they are placed at world hit points, while the rings below
            // hang on the weapon and move in its frame.
            spark.model = std::make_unique<ModelObject>("sphericalspark.mesh", Ogre::Vector3::UNIT_SCALE, nullptr,
                                                        Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
            sparks.push_back(std::move(spark));
        }
        // Rings are stored cannon by cannon; updateRings() and resetEffects() find them at cannon
        // * ringsPerCannon + j and rely on this order.
        for (int index = 0; index < ringsPerCannon; ++index)
        {
            Flash ring;
            ring.model = std::make_unique<ModelObject>("itemring.mesh", Ogre::Vector3::UNIT_SCALE, this,
                                                       Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
            rings.push_back(std::move(ring));
        }
    }
}

// Life cycle.

void WeaponLaser::reset()
{
    resetState();
    fireStart = 0;
    lastFrame = 0;
    releaseRequested = false;
    WeaponWithCannons::reset();
}

void WeaponLaser::setActive(bool withEffects)
{
    resetState();
    WeaponWithCannons::setActive(withEffects);
}

void WeaponLaser::refresh()
{
    WeaponWithCannons::refresh();
    resetState();
}

void WeaponLaser::resetState()
{
    finishCoolDown();
    resetEffects();
}

void WeaponLaser::setAlpha(float a)
{
    WeaponWithCannons::setAlpha(a);
    // Scales the present alpha instead of setting it: 0.5 applied twice leaves a quarter, and a
    // hidden flash stays hidden. The next update of a running flash sets its alpha afresh.
    for (Flash& spark : sparks)
        spark.model->setAlpha(spark.model->getAlpha() * a);
    for (Flash& ring : rings)
        ring.model->setAlpha(ring.model->getAlpha() * a);
}

// Readiness and trigger.

bool WeaponLaser::isReady()
{
    return state == idle && WeaponWithCannons::isReady();
}

float WeaponLaser::getReloadProgress()
{
    // A beam in progress counts as no reload at all, since the reload time starts when the
    // cool-down ends.
    return state == idle ? WeaponWithCannons::getReloadProgress() : 0.0f;
}

float WeaponLaser::getChargeProgress(int kind)
{
    if (kind != 1)
        return -1.0f;
    if (state == warmingUp || state == firing)
        return 1.0f;
    // Cool-down and reload are shown as one bar, each weighted by its length. With a cool-down of
    // 2 s begun at level 0.5, c is 1 s; with a reload of 3 s, half the cool-down gives (0 + 0.5) /
    // 4 = 0.125. The bar stands at 0.25 when the reload begins and reaches 1 at its end.
    const float c = coolDownLevel * coolDownTime;
    float q = 1.0f;
    if (state == coolingDown)
        q = c > 0.0f ? std::clamp(secondsSince(coolDownStart) / c, 0.0f, 1.0f) : 1.0f;
    const float reload = getReloadTime();
    if (reload + c <= 0.0f)
        return 1.0f;
    return (getReloadProgress() * reload + q * c) / (c + reload);
}

void WeaponLaser::onPull()
{
    if (state == idle || state == coolingDown)
        fire();
    // A new pull cancels a release that is still waiting, so the beam may run on to its maximum
    // time.
    releaseRequested = false;
}

void WeaponLaser::onRelease()
{
    if (state != warmingUp && state != firing)
        return;
    // An early release is remembered, and step() ends the beam once the minimum has passed: with a
    // minimum of 0.5 s, letting go after 0.2 s still gives the full 0.5 s. Without a minimum, a
    // release during warm-up cools down at once and the beam does not fire.
    if (minimumFireTime > 0.0f &&
        (state == warmingUp || (state == firing && secondsSince(fireStart) < minimumFireTime)))
    {
        releaseRequested = true;
        return;
    }
    beginCoolDown();
}

void WeaponLaser::fire()
{
    if (!isReady())
        return;
    // There is no stampFire() here, unlike in the other weapons shown: finishCoolDown() stamps the
    // shot when the beam is over.
    Weapon::fire();
    startWarmUp();
}

// The state machine.

void WeaponLaser::startWarmUp()
{
    warmUpStart = now();
    warmUpBase = beamStrength;
    state = warmingUp;
    // Must come before the ends are set, because buildBeams() first releases the old beams and
    // zeroes their ends. Until step() casts a ray, the beam is drawn at full length.
    buildBeams();
    for (int index = 0; index < cannonCount(); ++index)
        beams[static_cast<size_t>(index)].end =
            getMuzzlePosition(index) + (getMuzzleOrientation(index) * Ogre::Vector3::UNIT_Z) * fireDistance;
}

void WeaponLaser::buildBeams()
{
    // Chains still held (none normally: the last cool-down gave them back) go back first.
    releaseBeams();
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (Beam& beam : beams)
    {
        // updateBeams() skips a beam whose element count differs from beamElements, so this also
        // marks the beam as ready to draw.
        beam.elements.assign(beamElements, ChainElement());
        if (!graphics)
            continue;
        beam.chain = graphics->acquireBillboardChain(chainSet);
        graphics->updateBillboardChain(chainSet, beam.chain, beam.elements);
    }
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        loopingSlot = sound->startTrackedEffect(loopSound);
}

void WeaponLaser::startBeam()
{
    state = firing;
    fireStart = now();
    playLaunchSound(getWorldPosition());
    // Sets the spark stamps to the present time, so the first spark comes no sooner than
    // sparkPause after the beam starts.
    resetEffects();
    if (mobilityType != -1 && !mobileObjects.empty())
    {
        // A blend below 1 is what sets animateMobileObjects() going.
        mobilityBlend = 0.0f;
        mobilityTime = now();
    }
}

void WeaponLaser::beginCoolDown()
{
    if (beamStrength > 0.0f)
    {
        coolDownStart = now();
        // The cool-down lasts this share of coolDownTime, so a beam cut short cools faster: a
        // level of 0.25 and a time of 2 s take 0.5 s.
        coolDownLevel = beamStrength;
        state = coolingDown;
        return;
    }
    // Nothing has built up to fade, so the weapon goes straight to idle and the firing turn stays
    // as it is.
    finishCoolDown();
}

void WeaponLaser::finishCoolDown()
{
    // The reload time counts from the end of a beam's cool-down. An idle laser (the reset hook
    // runs this at every reset) fired nothing: stamping it would make every reset a shot, the
    // laser not ready after a reset and its owner count as firing.
    const bool beamEnds = state != idle;
    warmUpProgress = 0.0f;
    beamStrength = 0.0f;
    state = idle;
    releaseBeams();
    if (beamEnds)
        stampFire();
}

void WeaponLaser::releaseBeams()
{
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    for (Beam& beam : beams)
    {
        if (beam.chain != -1 && graphics)
            graphics->releaseBillboardChain(chainSet, beam.chain);
        // The -1 here and in loopingSlot makes a second call harmless: no chain or sound slot is
        // given back twice.
        beam.chain = -1;
        beam.elements.clear();
        beam.end = Ogre::Vector3::ZERO;
    }
    if (loopingSlot != -1)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->stopTrackedEffect(loopingSlot);
    loopingSlot = -1;
}

void WeaponLaser::step()
{
    // The turret keeps aiming while the laser is idle, so this must stay ahead of the early
    // return.
    if (hasTurret())
        aimTurret();
    if (state == idle)
        return;
    const float logicSeconds = logicStepSeconds();
    // Beams are cast before the state is examined, so the step that ends the beam still deals the
    // remaining part of its damage.
    for (int index = 0; index < cannonCount(); ++index)
        if (getCannon(index)->firesInTurn(firingTurn))
            castBeam(index, logicSeconds);

    const float total = warmUpTime + maximumFireTime;
    switch (state)
    {
    case warmingUp:
        if (!isOperational())
            beginCoolDown();
        else if (warmUpProgress >= 1.0f)
            startBeam();
        else
        {
            // Warm-up fills the first part of beamStrength and firing the rest. With 1 s of
            // warm-up and 3 s of fire, a full warm-up gives 0.25, 1.5 s of fire (1 + 1.5) / 4 =
            // 0.625, and the end of the beam 1. Zero warm-up time is caught before the division.
            warmUpProgress =
                warmUpTime == 0.0f ? 1.0f : std::min(secondsSince(warmUpStart) / warmUpTime + warmUpBase, 1.0f);
            beamStrength = total <= 0.0f ? 1.0f : std::clamp(warmUpProgress * warmUpTime / total, 0.0f, 1.0f);
        }
        break;
    case coolingDown:
        if (coolDownTime > 0.0f && coolDownLevel > 0.0f)
        {
            // Falls evenly from the level at which the cool-down began. From 0.5 with a time of 2
            // s it takes 1 s; after 0.25 s the strength is 0.375 and warmUpProgress 0.75, so the
            // drawn beam fades along with it.
            beamStrength = std::max(
                coolDownLevel * (1.0f - secondsSince(coolDownStart) / (coolDownLevel * coolDownTime)), 0.0f);
            warmUpProgress = std::clamp(beamStrength / coolDownLevel, 0.0f, 1.0f);
        }
        else
        {
            beamStrength = 0.0f;
            warmUpProgress = 0.0f;
        }
        if (beamStrength <= 0.0f)
        {
            finishCoolDown();
            // The turn moves on only after the beams are gone, so the same cannons serve through
            // warm-up, fire and cool-down.
            advanceFiringTurn();
        }
        break;
    case firing:
    {
        const float fired = secondsSince(fireStart);
        if (fired > maximumFireTime || (releaseRequested && fired > minimumFireTime))
        {
            releaseRequested = false;
            beginCoolDown();
        }
        break;
    }
    default:
        break;
    }

    // The switch may just have ended the beam, and the sound slot is then already given back.
    if (state == idle)
        return;
    const float scale = timeScale();
    // Stopped time brings the intensity to 0. Otherwise half a warm-up gives 5 and a firing beam
    // 20, while lasers with at most 1 s of fire stay at 0.
    const float rate = scale == 0.0f ? 0.0f : (state == firing ? 20.0f : 10.0f);
    const float intensity = warmUpProgress * rate * (maximumFireTime > 1.0f ? 1.0f : 0.0f);
    if (loopingSlot != -1)
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playSound3D(intensity, loopingSlot, getWorldPosition());
}

void WeaponLaser::castBeam(int cannon, float logicSeconds)
{
    Beam& beam = beams[static_cast<size_t>(cannon)];
    const Ogre::Vector3 direction = getMuzzleOrientation(cannon) * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 start = getMuzzlePosition(cannon);
    const Ogre::Vector3 far = start + direction * fireDistance;
    // Preset to the full range, which stands as the beam's end when there is no physics manager.
    Ogre::Vector3 point = far;
    Ogre::Vector3 normal = Ogre::Vector3::UNIT_Y;
    ContactElement* touched = nullptr;
    btCollisionShape* part = nullptr;
    if (PhysicsManager* physics = Singleton<PhysicsManager>::instance)
        physics->rayTest(start, far, point, normal, touched, part);
    beam.end = point;
    // While warming up or cooling down the ray merely finds where the drawn beam ends; it does no
    // damage and raises no sparks.
    if (state != firing)
        return;
    const float total = warmUpTime + maximumFireTime;
    beamStrength = total <= 0.0f
                       ? 1.0f
                       : std::clamp((secondsSince(fireStart) + warmUpProgress * warmUpTime) / total, 0.0f, 1.0f);
    // Gives null both for a miss and for a touched object that is not an Element.
    Element* element = dynamic_cast<Element*>(touched);
    if (!element)
        return;
    // Stays set until updateSparks() uses it, so a hit between two sparks is not lost.
    beam.hitting = true;
    beam.hitSize = elementSize(element);
    beam.hitHuman = element->asUnitHuman() != nullptr;
    // The last step's share of the fire time within MaximumFireTime: damage ends exactly there.
    const float slice = logicSeconds - std::max(secondsSince(fireStart) - maximumFireTime, 0.0f);
    // With a step of 0.01 s and a maximum of 1 s, a cast at 1.004 s gets a slice of 0.006 s; from
    // 1.01 s on nothing is left to deal.
    if (slice <= 0.0f)
        return;
    const float amount = fireDamage * slice;
    if (!element->asUnitHuman())
    {
        // The push is an impulse of FireDamage x 0.1 / step at the hit point, as the blade's push
        // is divided by the step.
        Ogre::Vector3 position;
        element->getPosition(position);
        // The push uses the full fireDamage, not the slice, and its lever arm runs from the
        // element's position to the hit point. Human units are left out of it.
        element->applyImpulse(direction * pushImpulse(fireDamage, logicSeconds), point - position);
    }
    // An element whose main hull is dead takes no more damage, though the push above still moves
    // it.
    if (element->isMainHullAlive())
        element->applyHit(getOwnerElementOf(), amount, part, &colour, 1);
}

float WeaponLaser::pushImpulse(float damage, float logicSeconds)
{
    // A damage of 50 at a step of 0.01 s gives 500; a zero step gives no push instead of a
    // division by zero.
    return logicSeconds > 0.0f ? damage * 0.1f / logicSeconds : 0.0f;
}

// Drawing.

float WeaponLaser::visualLevel(float p)
{
    // Three straight pieces that meet at their ends: a quick rise to 0.2 by 0.05, a slow one to
    // 0.4 by 0.8, then a steep one to 1. A progress of 0.9 gives 0.7.
    p = std::clamp(p, 0.0f, 1.0f);
    if (p < 0.05f)
        return 0.2f * p / 0.05f;
    if (p < 0.8f)
        return 0.2f + 0.2f * (p - 0.05f) / 0.75f;
    return 0.4f + 0.6f * (p - 0.8f) / 0.2f;
}

void WeaponLaser::updateBeams()
{
    colour = getOwnerColour();
    const uint32_t frameTime = now();
    // Game time that has not moved since the last drawing needs no new chain, so repeated calls in
    // one millisecond or in a paused game skip the work.
    if (state != idle && frameTime != lastFrame)
    {
        lastFrame = frameTime;
        const float e = visualLevel(warmUpProgress);
        // Sets just the phase of the wave. During warm-up it counts from an earlier beam's start,
        // which does no harm to a periodic function.
        const float t = secondsSince(fireStart);
        const float n = static_cast<float>(beamElements);
        const float h = width * 0.5f;
        GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
        for (int index = 0; index < cannonCount(); ++index)
        {
            Beam& beam = beams[static_cast<size_t>(index)];
            if (!getCannon(index)->firesInTurn(firingTurn) || beam.elements.size() != beamElements)
                continue;
            const Ogre::Vector3 start = getMuzzlePosition(index);
            // Dividing by one less than the count puts the first element on the muzzle and the
            // last exactly on beam.end.
            const Ogre::Vector3 step = (beam.end - start) / (n - 1.0f);
            for (int k = 0; k < beamElements; ++k)
            {
                const float kf = static_cast<float>(k);
                // Width and colour both weaken along the beam, the width by nearly a half and the
                // colour by nearly a fifth at the far end.
                const float a = std::clamp((1.0f - kf * 0.5f / n) * (0.8f * e + 0.2f), 0.0f, 1.0f);
                const float b = std::clamp((1.0f - kf * 0.2f / n) * (0.5f * e + 0.5f), 0.0f, 1.0f);
                // The wave swings ten times per second, with neighbouring elements an eighth of a
                // turn apart. The element at the muzzle is held at the low point, so the beam does
                // not flicker where it leaves the cannon.
                const float wave =
                    k == 0 ? -h : h * std::sin(t * 10.0f * 2.0f * pi + 3.0f * pi / 2.0f + kf * pi / 4.0f);
                ChainElement& element = beam.elements[static_cast<size_t>(k)];
                element.position = start + step * kf;
                // As h is half the width, the result lies between 0.5 and 1.5 times width * a * e,
                // and at the muzzle it is exactly the lower bound.
                element.width = wave * a * e + width * a * e;
                element.colour = colour * (b * e);
            }
            if (graphics && beam.chain != -1)
                graphics->updateBillboardChain(chainSet, beam.chain, beam.elements);
        }
    }
    updateEffects();
}

void WeaponLaser::updateEffects()
{
    const float scale = timeScale();
    // With time stopped, sparks, rings and gauges all stay as they are.
    if (scale == 0.0f)
        return;
    const float d = frameSeconds() * scale;
    updateSparks(d);
    updateRings(d);
    updateGauges();
}

void WeaponLaser::updateSparks(float d)
{
    if (sparks.empty())
        return;
    const uint32_t time = now();
    for (Beam& beam : beams)
    {
        if (!beam.hitting || static_cast<float>(time - beam.lastSpark) * 0.001f <= sparkPause)
            continue;
        beam.hitting = false;
        beam.lastSpark = time;
        // The pool is used in a circle: the next spark is taken even if it is still showing, and
        // then starts over.
        Flash& spark = sparks[nextSpark];
        nextSpark = (nextSpark + 1) % sparks.size();
        spark.progress = 0.0f;
        spark.size = beam.hitSize;
        // Sizes of other elements are held between 60 and 200, so tiny or huge ones still give a
        // fitting spark; a human unit's size is used unchanged.
        if (!beam.hitHuman)
            spark.size = std::clamp(spark.size, 60.0f, 200.0f);
        spark.model->setNodePosition(beam.end);
        spark.model->setNodeOrientation(RandomGenerator::shared().randomOrientation());
        setUniformScale(*spark.model, spark.size * 1.1f);
        spark.model->setColours(colour, colour, nullptr, false);
    }
    for (Flash& spark : sparks)
    {
        if (spark.progress >= 1.0f)
            continue;
        // A spark lasts a sixth of a second of scaled time, growing from a tenth to a fifth of its
        // size and brightest halfway.
        spark.progress = std::min(spark.progress + 6.0f * d, 1.0f);
        setUniformScale(*spark.model, spark.size * (0.1f + 0.1f * spark.progress));
        spark.model->setAlpha(triangle(spark.progress));
    }
}

void WeaponLaser::updateRings(float d)
{
    const Element* owner = getOwnerElementOf();
    const float c = owner ? elementSize(const_cast<Element*>(owner)) : 1.0f;
    // The factors adapt the rings to the owner's size. At size 1 with a width up to 1 they are all
    // 1; at size 10 with a width up to 10, u is 0.1, g is 5 and w is 7, so a ring shrinks from 0.7
    // to 0.21 while it moves outwards by 2.4.
    const float u = 1.0f / c;
    const float g = (c - 1.0f) * 0.44444445f + 1.0f;
    const float w = (std::max(c, width) - 1.0f) * 0.6666667f + 1.0f;
    const float visibility = maximumFireTime > 1.0f ? 1.0f : 0.0f;
    for (size_t cannon = 0; cannon < cannons.size(); ++cannon)
    {
        const WeaponCannon& muzzle = cannons[cannon];
        const Ogre::Vector3 direction = muzzle.firingDirection.normalisedCopy();
        for (int j = 0; j < ringsPerCannon; ++j)
        {
            Flash& ring = rings[cannon * ringsPerCannon + static_cast<size_t>(j)];
            if (ring.progress < 1.0f)
            {
                // One ring takes two thirds of a second of scaled time, and a ring under way
                // finishes even after the beam has stopped.
                ring.progress = std::min(ring.progress + 1.5f * d, 1.0f);
                ring.model->setNodePosition(g * u * muzzle.firingPosition + direction * (24.0f * u * ring.progress));
                setUniformScale(*ring.model, (u - 0.7f * u * ring.progress) * w);
                ring.model->setAlpha(visibility * triangle(ring.progress));
                continue;
            }
            if (state != firing)
                continue;
            // Staggers the rings: the first restarts when it has finished, and a later one waits
            // until its predecessor has come a sixth of its way, about 0.11 s. At the start of a
            // beam this keeps them from setting off together.
            const float previous = j == 0 ? 1.0f : rings[cannon * ringsPerCannon + static_cast<size_t>(j) - 1].progress;
            if (j == 0 || (previous >= 1.0f / 6.0f && previous <= 1.0f))
            {
                ring.progress = 0.0f;
                ring.model->setColours(colour, colour, nullptr, false);
            }
        }
    }
}

void WeaponLaser::updateGauges()
{
    Element* owner = getOwnerElementOf();
    UnitHuman* human = owner ? owner->asUnitHuman() : nullptr;
    if (!human)
        return;
    switch (state)
    {
    case idle:
        // The gauges are hidden once; after that the alpha is 0 and an idle laser leaves them
        // alone.
        if (human->getGaugeRingAlpha() > 0.0f)
        {
            human->setGaugesAlpha(0.0f);
            human->setGaugesShown(false);
        }
        break;
    case warmingUp:
    case coolingDown:
        human->setGaugesShown(true);
        // Fades the gauges in over the first tenth of the strength and out over the last: 0.05
        // gives an alpha of 0.5.
        human->setGaugesAlpha(std::min(beamStrength, 0.1f) / 0.1f);
        human->setGaugeArrowValue(beamStrength);
        human->setGaugeClipValue(beamStrength);
        break;
    case firing:
        human->setGaugesShown(true);
        human->setGaugesAlpha(1.0f);
        human->setGaugeClipValue(beamStrength);
        human->setGaugeArrowValue(beamStrength);
        break;
    default:
        break;
    }
}

void WeaponLaser::resetEffects()
{
    const uint32_t time = now();
    for (Flash& spark : sparks)
    {
        spark.model->setAlpha(0.0f);
        spark.model->setLocalScale(Ogre::Vector3(2.0f, 2.0f, 2.0f));
        // Progress 1 means finished, so the update loops leave the flash hidden until it is
        // started again.
        spark.progress = 1.0f;
        spark.size = 1.0f;
    }
    for (Beam& beam : beams)
    {
        beam.hitting = false;
        beam.hitSize = 1.0f;
        beam.hitHuman = false;
        beam.lastSpark = time;
    }
    for (size_t cannon = 0; cannon < cannons.size() && !rings.empty(); ++cannon)
    {
        const WeaponCannon& muzzle = cannons[cannon];
        const Ogre::Vector3 direction = muzzle.firingDirection.normalisedCopy();
        for (int j = 0; j < ringsPerCannon; ++j)
        {
            Flash& ring = rings[cannon * ringsPerCannon + static_cast<size_t>(j)];
            ring.model->setAlpha(0.0f);
            ring.model->setNodePosition(muzzle.firingPosition - direction * static_cast<float>(j));
            ring.progress = 1.0f;
        }
    }
}

void WeaponLaser::playLaunchSound(const Ogre::Vector3& position)
{
    // Only the players' ships make launch sounds.
    Element* owner = getOwnerElementOf();
    if (!owner || !owner->asUnitHuman())
        return;
    SoundManager* sound = Singleton<SoundManager>::instance;
    if (!sound)
        return;
    // The same limit of 1 s that separates lasers with visible rings from those without also picks
    // the launch sound.
    if (maximumFireTime <= 1.0f)
        sound->playEffect(48, position, 1.0f, 0.03f);
    else
        sound->playEffect(44, position, 1.0f, 0.0f);
}

void WeaponLaser::animateMobileObjects()
{
    if (mobilityBlend >= 1.0f || mobileObjects.empty())
        return;
    if (mobilityType == 1)
    {
        // The projectile weapons' burst: out to twice the rest place and back over 0.75 s.
        const float t = std::min(secondsSince(mobilityTime) / 0.75f, 1.0f);
        // The objects reach twice their rest place at a tenth of the time and return over the
        // rest: 1.5 at t = 0.05, 2 at 0.1, 1.5 again at 0.55 and 1 at the end.
        const float f = t <= 0.1f ? 1.0f + t / 0.1f : 2.0f - (t - 0.1f) / 0.9f;
        for (ModelObject* object : mobileObjects)
            object->setNodePosition(object->getInitialPosition() * f);
        mobilityBlend = t;
        return;
    }
    if (mobilityType != 2 && mobilityType != 3)
        return;
    // Capped at 0.9 because the blend below stores this value and 1 means finished; a
    // full-strength beam would otherwise stop its own animation.
    const float s = std::clamp(beamStrength, 0.0f, 0.9f);
    float turn = timeScale() * frameSeconds() * 40.0f;
    // The blend holds the strength of the last call, so a fall means the beam is cooling down and
    // the turning slows with it.
    const bool fading = mobilityBlend > s;
    if (fading)
        turn *= beamStrength;
    for (ModelObject* object : mobileObjects)
    {
        if (mobilityType == 2)
        {
            Ogre::Vector3 position = object->getNodePosition();
            // Slides the object along x from its rest place at no strength to 2.3 times that at
            // full strength, and back as the beam cools.
            position.x = (1.0f + 1.3f * std::clamp(beamStrength, 0.0f, 1.0f)) * object->getInitialPosition().x;
            object->setNodePosition(position);
        }
        object->roll(turn);
    }
    // Finished only when the strength has fallen back to 0; a strength of 0 at the very start is
    // not fading and keeps the animation waiting.
    mobilityBlend = fading && s == 0.0f ? 1.0f : s;
}
