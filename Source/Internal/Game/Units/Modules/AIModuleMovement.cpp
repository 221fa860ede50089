/*
 * Steers a computer-controlled element by writing its linear and angular velocity on each logic
 * step. The target is a fixed point or a hull to follow; step either brakes or runs the kind's
 * moveStep, which can build on moveToTarget, pursueTarget and turnTowards. Pursuit aims at an
 * intercept point and slows down while the nose is off it. moveTowards gathers the state of unit,
 * target and player into MoveInputs, and computeVelocity turns that into the new velocity. The
 * limits come from virtual getters that derived kinds override.
 */
#include "Game/Units/Modules/AIModuleMovement.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Core/Unit.h"
#include "Game/Units/Core/UnitAI.h"
#include "Game/Units/Core/UnitAgent.h"
#include "Game/World/Elements/Compound.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Physics/Component.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tiny = 1e-10f;
constexpr float avoidanceAngle = 0.34906584f; // 20 degrees
constexpr float fullFactorAngle = 0.17453292f; // 10 degrees
constexpr float rightAngle = 1.5707964f;

// The angle between two vectors; 0 when either is zero.
float angleBetween(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    const float lengths = std::sqrt(a.squaredLength() * b.squaredLength());
    if (lengths <= 0.0f)
        return 0.0f;
    // Rounding can push the quotient slightly past 1 or -1, where acos returns NaN.
    return std::acos(std::clamp(a.dotProduct(b) / lengths, -1.0f, 1.0f));
}

Element* elementOf(const Component* component)
{
    return component ? dynamic_cast<Element*>(component->getOwner()) : nullptr;
}

// The intercept time of one pass.
float interceptTime(const Ogre::Vector3& aim, const Ogre::Vector3& position, const Ogre::Vector3& velocity,
                    float acceleration, float maximumSpeed, float bound)
{
    const Ogre::Vector3 d = aim - position;
    const float distance = d.length();
    const float l = distance / maximumSpeed;
    float c = 0.0f;
    if (velocity.squaredLength() > 0.0f && distance > 0.0f)
    {
        const float b = velocity.dotProduct(d / distance);
        c = (std::sqrt(2.0f * acceleration * distance + b * b) - b) / acceleration;
    }
    else
        c = std::sqrt(2.0f * acceleration * distance) / acceleration;
    // l is the time at full speed all the way, c the time under constant acceleration from the
    // present closing speed. The longer one counts, but c may exceed l by no more than bound. From
    // rest with distance 100, acceleration 10 and maximum speed 50, l is 2 and c about 4.47, so
    // the result is 4.47.
    return l > c ? l : std::min(c, l + bound);
}
}

AIModuleMovement::AIModuleMovement(int kind, ModuleMovement* module, XmlElement*)
    : kind(kind), module(module), unit(module ? module->getOwner() : nullptr)
{
    // Reads unit, which the initialiser list has already set. Inside a constructor this runs
    // AIModuleMovement's own reset, not an override.
    reset();
}

float AIModuleMovement::stepSeconds()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    return clock ? clock->logicStepSeconds : 0.01f;
}

void AIModuleMovement::step()
{
    Unit* self = unit ? unit->asUnit() : nullptr;
    if (self && self->getBehaviourType() == 9)
        brake();
    else
        moveStep();
}

void AIModuleMovement::reset()
{
    targetComponent = nullptr;
    speedFactor = 1.0f;
    targetPoint = Ogre::Vector3::ZERO;
    if (unit)
        unit->getPosition(targetPoint);
    targetVelocity = Ogre::Vector3::ZERO;
    fullSpeed = false;
    untilDead = false;
}

void AIModuleMovement::shiftOrigin(const Ogre::Vector3& offset)
{
    targetPoint += offset;
}

void AIModuleMovement::save(XmlElement* section) const
{
    if (section)
        section->setIntAttribute("AIModuleMovementType", kind);
}

void AIModuleMovement::setTargetPoint(const Ogre::Vector3& point, const Ogre::Vector3& velocity, bool full,
                                      bool dead)
{
    targetComponent = nullptr;
    targetPoint = point;
    targetVelocity = velocity;
    fullSpeed = full;
    untilDead = dead;
}

void AIModuleMovement::setTargetComponent(Component* component, bool full, bool dead)
{
    targetComponent = component;
    // The fallback point: with a null component getTargetPosition returns this, the place where
    // the unit was at the time of the call.
    if (unit)
        unit->getPosition(targetPoint);
    targetVelocity = Ogre::Vector3::ZERO;
    fullSpeed = full;
    untilDead = dead;
}

bool AIModuleMovement::isTargetDone() const
{
    // Without the flag the target counts as done at once outside a launch run, whatever the
    // distance. With it, a fixed point never counts as done.
    if (untilDead)
    {
        const Element* followed = elementOf(targetComponent);
        if (!followed || !followed->isDead())
            return false;
    }
    return !isOnLaunchRun();
}

bool AIModuleMovement::isOnLaunchRun() const
{
    UnitAI* self = unit ? unit->asUnitAI() : nullptr;
    return self && self->getAgent() && self->getAgent()->state == 2;
}

Ogre::Vector3 AIModuleMovement::getTargetPosition() const
{
    return targetComponent ? targetComponent->getWorldPosition() : targetPoint;
}

Ogre::Vector3 AIModuleMovement::getTargetVelocity() const
{
    if (const Element* followed = elementOf(targetComponent))
        return followed->getLinearVelocity();
    return targetVelocity;
}

void AIModuleMovement::moveToTarget()
{
    moveTowards(getTargetPosition(), false);
}

float AIModuleMovement::pursuitFactor(float angle)
{
    if (angle < fullFactorAngle)
        return 1.0f;
    // 1.3962635 is 80 degrees in radians, so at 50 degrees the factor is 1 - 40 / 80 = 0.5. The
    // floor of 0.1 is already reached at 82 degrees.
    if (angle < rightAngle)
        return std::max(0.1f, 1.0f - (angle - fullFactorAngle) / 1.3962635f);
    return 0.1f;
}

Ogre::Vector3 AIModuleMovement::computeIntercept(const Ogre::Vector3& point, const Ogre::Vector3& velocityOfTarget,
                                                 const Ogre::Vector3& position, const Ogre::Vector3& velocity,
                                                 float acceleration, float maximumSpeed, bool isProjectile)
{
    if (isProjectile || !(acceleration > 0.0f) || !(maximumSpeed > 0.0f) || velocityOfTarget == Ogre::Vector3::ZERO)
        return point;
    const float first = interceptTime(point, position, velocity, acceleration, maximumSpeed, 5.0f);
    const Ogre::Vector3 firstPoint = point + velocityOfTarget * first;
    const float second = interceptTime(firstPoint, position, velocity, acceleration, maximumSpeed, 10.0f);
    // The second pass only refines the time: the lead is added to the original point, not to
    // firstPoint, or the target's motion would count twice.
    return point + velocityOfTarget * second;
}

void AIModuleMovement::pursueTarget()
{
    if (!unit)
        return;
    Ogre::Vector3 position;
    unit->getPosition(position);
    const Ogre::Vector3 intercept =
        computeIntercept(getTargetPosition(), getTargetVelocity(), position, unit->getLinearVelocity(),
                         getAcceleration(), getMaximumSpeed(), unit->asProjectile() != nullptr);
    turnTowards(intercept);
    // Must come before moveTowards, which reads speedFactor. The value stays in force until it is
    // set again or reset.
    setSpeedFactor(pursuitFactor(angleBetween(unit->getDirection(), intercept - position)));
    moveTowards(intercept, true);
}

void AIModuleMovement::turnTowards(const Ogre::Vector3& point)
{
    if (!unit)
        return;
    Ogre::Vector3 position;
    unit->getPosition(position);
    const float maximum = getMaximumSpeedAngular();
    const Ogre::Vector3 rate =
        computeTurnRate(position, point, unit->getDirection(), unit->getAngularVelocity(), getAccelerationAngular(),
                        maximum, reachesAtFullAngularSpeed(), stepSeconds());
    if (rate != Ogre::Vector3::ZERO)
        unit->setAngularVelocity(limitLength(rate, maximum));
}

Ogre::Vector3 AIModuleMovement::limitLength(const Ogre::Vector3& change, float limit)
{
    const float squared = change.squaredLength();
    // Squaring hides the sign of limit, so it has to be 0 or more: a negative one would reverse
    // the change instead of shortening it.
    if (squared > tiny && squared > limit * limit)
        return change * (limit / std::sqrt(squared));
    return change;
}

Ogre::Vector3 AIModuleMovement::computeVelocity(const MoveInputs& in)
{
    const Ogre::Vector3 d = in.point - in.position;
    const float distance = d.length();
    const Ogre::Vector3 u = distance > 0.0f ? d / distance : d;
    const float a = in.acceleration;
    const float vmax = in.maximumSpeed;
    const float f = in.speedFactor;
    Ogre::Vector3 v = in.velocity;
    Ogre::Vector3 change = Ogre::Vector3::ZERO;

    bool avoiding = false;
    if (in.avoidPlayer)
    {
        const Ogre::Vector3 toPlayer = in.playerPosition - in.position;
        const float playerDistance = toPlayer.length();
        // The player must be nearer than the point, within 20 degrees of the flight path, and the
        // speed high for the gap: with acceleration 10 and a gap of 100, about 24.5 or more.
        if (playerDistance < distance && v.squaredLength() >= 0.6f * a * playerDistance &&
            angleBetween(v, toPlayer) < avoidanceAngle)
        {
            // Sidestep at full speed across both the way to the point and the player's motion.
            Ogre::Vector3 motion = in.playerVelocity;
            if (std::fabs(motion.x) <= 1e-5f && std::fabs(motion.y) <= 1e-5f && std::fabs(motion.z) <= 1e-5f)
                motion = in.playerFacing;
            Ogre::Vector3 side = d.crossProduct(motion);
            // With the two directions parallel the cross product vanishes; the change is then
            // about -v and the unit brakes instead.
            if (side.squaredLength() > tiny)
                side.normalise();
            change = side * vmax - v;
            avoiding = true;
        }
    }
    // Braking from the speed sqrt(1.6 * a * distance) takes 0.8 of the distance: with acceleration
    // 10 and distance 100 the speed is 40 and the stop takes 80, which leaves 20 in reserve.
    if (!avoiding && a > 0.0f && vmax > 0.0f)
    {
        // A speed from which the unit can still stop at the point, unless full speed is asked.
        const float s = in.fullSpeed ? f * vmax : std::sqrt(1.6f * a * distance) * f;
        Ogre::Vector3 wanted;
        if (in.pursuit)
        {
            // c runs from 1 with the target dead ahead to -1 behind, so s1 falls from s through
            // half of s at 90 degrees to 0.
            const float c = std::cos(angleBetween(u, in.facing));
            const float s1 = (c + 1.0f) * 0.5f * s;
            float s2 = s1;
            const float targetSpeed = in.targetVelocity.length();
            if (targetSpeed > 1e-5f)
            {
                const float g = std::cos(angleBetween(u, in.targetVelocity)) * targetSpeed;
                // g is the target's speed along the line to it, positive when it flees. An
                // approaching target takes away at most 0.9 of s1, so a tenth of it is left for
                // closing in.
                s2 = std::max(g, -0.9f * s1) + s1;
            }
            wanted = u * s2;
        }
        else
            wanted = u * s + in.targetVelocity;
        change = wanted - v;
    }
    if (change != Ogre::Vector3::ZERO)
        v += limitLength(change, a * in.seconds);
    const float vmin = in.minimumSpeed;
    // A standing unit has no direction to scale, so it starts along its facing. This and the lift
    // to vmin below are not held by the acceleration limit.
    if (vmin != 0.0f && v.squaredLength() < tiny)
        v = in.facing * vmin;
    // A minimum speed above f * vmax wins, so a low pursuit factor can't push the unit below it.
    const float cap = std::max(vmin, f * vmax);
    const float squared = v.squaredLength();
    if (squared > tiny)
    {
        if (squared < vmin * vmin)
            v *= vmin / std::sqrt(squared);
        else if (squared > cap * cap)
            v *= cap / std::sqrt(squared);
    }
    return v;
}

void AIModuleMovement::moveTowards(const Ogre::Vector3& point, bool pursuit)
{
    if (!unit)
        return;
    MoveInputs in;
    unit->getPosition(in.position);
    in.velocity = unit->getLinearVelocity();
    in.facing = unit->getDirection();
    in.point = point;
    in.targetVelocity = getTargetVelocity();
    in.acceleration = getAcceleration();
    in.minimumSpeed = getMinimumSpeed();
    in.maximumSpeed = getMaximumSpeed();
    in.speedFactor = speedFactor;
    in.seconds = stepSeconds();
    in.fullSpeed = reachesAtFullLinearSpeed();
    in.pursuit = pursuit;
    const SessionManager* session = Singleton<SessionManager>::instance;
    Unit* player = session ? session->playerUnit : nullptr;
    // Avoidance is left off when the player is the followed target, or the approach could turn
    // into a sidestep.
    if (player && player != unit && elementOf(targetComponent) != player)
    {
        in.avoidPlayer = true;
        player->getPosition(in.playerPosition);
        in.playerVelocity = player->getLinearVelocity();
        in.playerFacing = player->getDirection();
    }
    unit->setLinearVelocity(computeVelocity(in));
}

void AIModuleMovement::brake()
{
    brakeLinear();
    brakeAngular();
}

void AIModuleMovement::brakeLinear()
{
    if (!unit)
        return;
    const Ogre::Vector3 v = unit->getLinearVelocity();
    // Once the remaining speed fits within one step's change, limitLength returns -v whole, so the
    // unit ends at zero and does not swing into reverse.
    if (v != Ogre::Vector3::ZERO)
        unit->setLinearVelocity(v + limitLength(-v, getAcceleration() * stepSeconds()));
}

void AIModuleMovement::brakeAngular()
{
    if (!unit)
        return;
    const Ogre::Vector3 w = unit->getAngularVelocity();
    if (w != Ogre::Vector3::ZERO)
        unit->setAngularVelocity(w + limitLength(-w, getAccelerationAngular() * stepSeconds()));
}
