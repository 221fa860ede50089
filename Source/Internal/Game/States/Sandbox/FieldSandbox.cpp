#include "Game/States/Sandbox/FieldSandbox.h"

#include "Game/Presentation/AltarBackdrop.h"
#include "Game/Rules/AreaCatalogue.h"
#include "Game/Rules/ScoreManager.h"
#include "Game/Units/Core/PopulationController.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Fields/Asteroid.h"
#include "Game/World/Fields/AsteroidManager.h"
#include "Game/World/Fields/CloudLayer.h"
#include "Game/World/Fields/DebrisFamilies.h"
#include "Game/World/Fields/DebrisManager.h"
#include "Game/World/Fields/EtherField.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreMath.h>

#include <cmath>
#include <limits>

namespace
{
// The loop: a circle of this radius through the origin, flown between these speeds.
constexpr float loopRadius = 450.0f;
constexpr float slowest = 40.0f;
constexpr float fastest = 250.0f;
// The timer fires one event this often, alternating affectors and bursts.
constexpr uint32_t eventMs = 1500;
// The tenth event kills an asteroid.
constexpr int killEvent = 10;
const Ogre::ColourValue fieldColour(0.55f, 0.7f, 1.0f, 1.0f);
}

Ogre::Vector3 FieldSandbox::loopPoint(float a)
{
    return Ogre::Vector3(loopRadius * std::sin(a), 40.0f * std::sin(2.0f * a), loopRadius - loopRadius * std::cos(a));
}

FieldSandbox::FieldSandbox(Element* ship, bool fieldShown) : ship(ship), fieldShown(fieldShown)
{
    // The backdrop follows the ship's logic-side flight, which a move queued for the render
    // thread does not hold back.
    AltarBackdrop* backdrop = owned.create<AltarBackdrop>();
    backdrop->place(shipPosition, shipVelocity);
    backdrop->update();
    owned.create<AreaCatalogue>();
    owned.create<ScoreManager>();
    owned.create<PopulationController>();
    affectors = owned.create<AffectorManager>();
    debris = owned.create<DebrisManager>();
    asteroids = owned.create<AsteroidManager>();
    clouds = owned.create<CloudLayer>();
    ether = owned.create<EtherField>();

    // Level set-up as the boss-trial and dream modes do it.
    if (fieldShown)
    {
        ether->build();
        ether->setColour(fieldColour);
        clouds->build();
        clouds->setColour(fieldColour);
        asteroids->populate(300, 2000.0f, 10.0f, 10.0f);
        asteroids->applyTint(fieldColour);
    }
    debris->preloadPieces(nullptr);

    drivers.updateOrder = {affectors, debris, asteroids};
    drivers.clearOrder = {debris, affectors, asteroids};
    drivers.afterFrame = {[this] { clouds->update(); },
                          [this] {
                              const GameClock* clock = Singleton<GameClock>::instance;
                              if (clock && clock->renderStep && clock->timeScale != 0.0f)
                                  ether->update();
                          }};
    drivers.resumeSteps = {[this] { debris->recycleAll(); }, [this] { affectors->recycleAll(); },
                           [this] { asteroids->reset(); }, [this] { ether->reset(); }};
    drivers.shiftSteps = {[](const Ogre::Vector3& offset) {
                              if (AltarBackdrop* b = Singleton<AltarBackdrop>::instance)
                                  b->shiftOrigin(offset);
                          },
                          [this](const Ogre::Vector3& offset) {
                              // The players' units: here the ship and its loop.
                              loopOffset += offset;
                              shipPosition += offset;
                              if (this->ship)
                                  this->ship->setPosition(shipPosition);
                          },
                          [this](const Ogre::Vector3& offset) { affectors->shiftOrigin(offset); },
                          [this](const Ogre::Vector3& offset) { debris->shiftOrigin(offset); },
                          [this](const Ogre::Vector3& offset) { ether->shiftOrigin(offset); },
                          [this](const Ogre::Vector3& offset) { clouds->shiftPositions(offset); },
                          [this](const Ogre::Vector3& offset) { asteroids->shiftOrigin(offset); }};
    nextEventMs = GameClock::currentGameMs() + eventMs;
}

FieldSandbox::~FieldSandbox()
{
    if (permanentAffector)
        permanentAffector->setHolder(nullptr);
    permanentAffector = nullptr;
    owned.destroyAll();
}

void FieldSandbox::dropAffector(Affector* affector)
{
    if (affector == permanentAffector)
        permanentAffector = nullptr;
}

void FieldSandbox::fixedUpdate()
{
    drivers.update();
}

void FieldSandbox::update()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without the field the loop ship stays at the start (the field's streaming follows it, and
    // would carry the asteroids of the other shows away to where it flies), and no timer fires.
    if (clock && clock->renderStep && fieldShown)
    {
        fly(clock->renderStepSeconds * clock->timeScale);
        if (GameClock::currentGameMs() >= nextEventMs)
        {
            nextEventMs = GameClock::currentGameMs() + eventMs;
            fireTimer();
        }
    }
    if (AltarBackdrop* backdrop = Singleton<AltarBackdrop>::instance)
    {
        backdrop->place(shipPosition, shipVelocity);
        backdrop->update();
    }
    drivers.updateFrame();
}

void FieldSandbox::fly(float seconds)
{
    // Slow near the origin, fast on the far side of the loop.
    const float speed = slowest + (fastest - slowest) * (0.5f - 0.5f * std::cos(angle));
    angle = std::fmod(angle + speed / loopRadius * seconds, Ogre::Math::TWO_PI);
    shipPosition = loopPoint(angle) + loopOffset;
    const Ogre::Vector3 ahead = (loopPoint(angle + 0.01f) - loopPoint(angle)).normalisedCopy();
    shipVelocity = ahead * speed;
    shipOrientation = Ogre::Vector3::UNIT_Z.getRotationTo(ahead, Ogre::Vector3::UNIT_Y);
    if (!ship)
        return;
    ship->setPosition(shipPosition);
    ship->setOrientation(shipOrientation);
    ship->setLinearVelocity(shipVelocity);
}

void FieldSandbox::fireTimer()
{
    const Ogre::Vector3 forward = shipOrientation * Ogre::Vector3::UNIT_Z;
    // Far enough ahead, and (below) small enough, that the camera behind the ship stays outside
    // what grows there: inside a spark's or ring's models the screen was all white.
    const Ogre::Vector3 ahead = shipPosition + forward * 80.0f;
    const int event = affectorsFired + burstsFired;
    if (event + 1 == killEvent && !killedAsteroid)
        if (Asteroid* asteroid = nearestAsteroid(0))
        {
            // The kill reports of a player's kill, then the element's own destruction effects.
            asteroid->reportKillFirst();
            asteroid->reportKillSecond();
            asteroid->destroyAfter(0.0f);
            killedAsteroid = true;
        }
    if (event % 2 == 0)
    {
        const int type = affectorsFired % 14;
        AffectorRequest request;
        request.type = type;
        request.position = &ahead;
        request.orientation = &Ogre::Quaternion::IDENTITY;
        request.startScale = 1.0f;
        request.power = type == 7 || type == 8 ? 0.5f : 2.0f;
        request.colour = &fieldColour;
        Ogre::Vector3 rockPosition;
        if (type == 0)
            if (Asteroid* rock = nearestAsteroid(0))
            {
                // A sphere on the nearest small asteroid, growing to twice its size: it pushes it away.
                rock->getPosition(rockPosition);
                request.position = &rockPosition;
                request.startScale = rock->getMeanScale() * 0.5f;
                request.power = rock->getMeanScale() * 2.0f;
            }
        // The permanent affector placed a round ago is ended first (it fades and goes back to the
        // pool): nothing else ends one, and every round would add another to the scene for good.
        if (permanentAffector)
        {
            Affector* previous = permanentAffector;
            permanentAffector = nullptr;
            previous->setHolder(nullptr);
            if (!previous->isDead())
                previous->vanish(0.5f);
        }
        Affector* affector = affectors->createAffector(request);
        if (affector && affector->isPermanent())
        {
            permanentAffector = affector;
            affector->setHolder(this);
        }
        logLine("Field sandbox: affector of type " + std::to_string(type) + (affector ? "" : " not") + " placed", 3);
        ++affectorsFired;
    }
    else
    {
        const int family = burstsFired % DebrisFamilies::count;
        DebrisRequest request;
        request.reuseOnly = true;
        request.family = family;
        request.position = &ahead;
        request.duration = 2.0f;
        request.spread = family == 5 || family == 6 ? 20.0f : 15.0f;
        request.scale = family == 2 ? 0.5f : 1.0f;
        request.colour = &fieldColour;
        request.tint = true;
        debris->spawnPiece(request);
        ++burstsFired;
    }
}

Asteroid* FieldSandbox::nearestAsteroid(size_t size) const
{
    Asteroid* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    if (size >= asteroids->getPools().size())
        return nullptr;
    for (const ElementPool::Entry& entry : asteroids->getPools()[size].getActive())
    {
        Asteroid* asteroid = entry.object->asAsteroid();
        if (!asteroid || asteroid->isDestroyed() || asteroid->isMaterialising())
            continue;
        Ogre::Vector3 position;
        asteroid->getPosition(position);
        const float d2 = position.squaredDistance(shipPosition);
        if (d2 < best)
        {
            best = d2;
            nearest = asteroid;
        }
    }
    return nearest;
}
