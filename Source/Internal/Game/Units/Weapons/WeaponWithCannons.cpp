/*
 * Loads a weapon's cannons, places their muzzles in the world, turns the turret towards enemies
 * and shares a human owner's locked targets among the cannons. In each step of a turret weapon,
 * aimTurret chooses a target and an aim point, limitAim keeps that point within the turret's
 * angle, and turnToward changes the angular velocity and applies the turn. That velocity is
 * carried from step to step. The firing turn decides which cannons receive targets in
 * assignLockTargets. Loading must end with finishLoading, because the other methods expect its
 * turn count and its angle in radians.
 */
#include "Game/Units/Weapons/WeaponWithCannons.h"

#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/SectionWalk.h"
#include "Game/World/Elements/Element.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/MathHelpers.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float pi = 3.1415927f;

// The shortest rotation between two directions, turning about +Y for opposite ones.
Ogre::Quaternion rotationBetween(const Ogre::Vector3& from, const Ogre::Vector3& to)
{
    return from.getRotationTo(to, Ogre::Vector3::UNIT_Y);
}
}

// A hull with a collision shape gives the radius of the shape's bounding sphere, and the sphere's
// centre is ignored. Without a shape the largest scale stands in, and a null hull counts as a
// point.
float WeaponWithCannons::boundingRadius(const Component* hull)
{
    if (!hull)
        return 0.0f;
    if (const btCollisionShape* shape = hull->getShape())
    {
        btVector3 centre;
        btScalar radius = 0.0f;
        shape->getBoundingSphere(centre, radius);
        return radius;
    }
    return hull->getMaxScale();
}

WeaponWithCannons::WeaponWithCannons(XmlElement* element, ComponentOwner* owner) : Weapon(element, owner)
{
    cannons.reserve(8);
    loadTurretData(element);
    // Must run exactly once after loading: it raises turnCount by one and converts the angle in
    // place, so a second call would do both again.
    finishLoading();
}

WeaponWithCannons::~WeaponWithCannons() = default;

void WeaponWithCannons::loadTurretData(XmlElement* element)
{
    if (!element)
        return;
    if (XmlElement* data = element->firstChildElement("WeaponWithCannonsData"))
    {
        data->queryFloatAttribute("MaximumTurretAngle", &maximumTurretAngle);
        data->queryFloatAttribute("AccelerationAngular", &accelerationAngular);
        data->queryFloatAttribute("MaximumSpeedAngular", &maximumSpeedAngular);
        data->queryFloatAttribute("FiringOffsetLocalMultiplier", &firingOffsetLocalMultiplier);
        data->queryVector3Attribute("FiringOffsetToAdd", &firingOffsetToAdd);
        // The switches are read through an int and change only when the query returns 0. Any other
        // result keeps the member's default, and every nonzero number means true.
        int flag = 0;
        if (data->queryIntAttribute("ReachDestinationAtFullAngularSpeed", &flag) == 0)
            reachDestinationAtFullAngularSpeed = flag != 0;
        flag = 0;
        if (data->queryIntAttribute("AimApplyingForceToParentHull", &flag) == 0)
            aimApplyingForceToParentHull = flag != 0;
    }
    XmlElement* list = element->firstChildElement("Cannons");
    if (!list)
        return;
    // Counting one turn past a maximum near the integer limit would overflow: no weapon takes
    // more than maximumTurn turns, and a larger value is read as that, with a line naming the file.
    list->queryIntAttribute("FiringTurnMaximum", &turnCount, std::numeric_limits<int>::min(), maximumTurn);
    // "Number" never runs past the block's element children.
    XmlElement* child = SectionWalk::firstElement(list);
    const int number = SectionWalk::checkedCount(list, child, "cannons");
    for (int index = 0; index < number && child; ++index, child = SectionWalk::nextElement(child))
    {
        cannons.emplace_back();
        cannons.back().load(child);
    }
}

// On entry turnCount holds the highest turn index, on exit the number of turns. If it is 0, the
// highest firingTurnEnd of the cannons is used: ends of 0, 2 and 1 give 2, so there are 3 turns, 0
// to 2. Each end is capped at maximumTurn so that the increment can't overflow.
void WeaponWithCannons::finishLoading()
{
    if (turnCount == 0 && !cannons.empty())
        for (const WeaponCannon& cannon : cannons)
            turnCount = std::max(turnCount, std::min(cannon.firingTurnEnd, maximumTurn));
    ++turnCount;
    // A negative maximum would leave no turn to count in.
    if (turnCount < 1)
        turnCount = 1;
    // One slot per cannon, so a cannon's index is also the index of its lock target.
    resizeLockTargets(static_cast<int>(cannons.size()));
    // The file holds degrees; from here on the member is in radians, and saveTurretData converts
    // it back.
    maximumTurretAngle *= degreesToRadians;
}

// Goes further than refresh: it also returns to the first firing turn and stops the turret's spin.
void WeaponWithCannons::reset()
{
    Weapon::reset();
    resetState();
    firingTurn = 0;
    turretAngularVelocity = Ogre::Vector3::ZERO;
}

void WeaponWithCannons::refresh()
{
    Weapon::refresh();
    resetState();
}

void WeaponWithCannons::step()
{
    if (hasTurret())
        aimTurret();
}

// Wraps after the last turn: with turnCount 3 the turns run 0, 1, 2, 0. The lower bound of 1 keeps
// the modulo from dividing by zero.
void WeaponWithCannons::advanceFiringTurn()
{
    firingTurn = (firingTurn + 1) % std::max(turnCount, 1);
}

// The offset is scaled, then rotated, then moved. For an unrotated weapon at (10, 0, 0) with scale
// 3, a firing position of (0, 0, 2) ends at (10, 0, 6).
Ogre::Vector3 WeaponWithCannons::getMuzzlePosition(int cannon)
{
    const WeaponCannon& muzzle = cannons[static_cast<size_t>(cannon)];
    return getWorldPosition() + getWorldOrientation() * (muzzle.firingPosition * getWorldScale());
}

Ogre::Quaternion WeaponWithCannons::getTurretMuzzleOrientation(int cannon)
{
    const WeaponCannon& muzzle = cannons[static_cast<size_t>(cannon)];
    Ogre::Quaternion q = getWorldOrientation() * rotationBetween(Ogre::Vector3::UNIT_Z, muzzle.firingDirection);
    if (muzzle.roll != 0.0f)
    {
        // This is q applied to +Z, written out, so it is the muzzle's forward axis in world space.
        // That is why the roll is multiplied from the left; it spins the muzzle about its line of
        // fire and leaves the direction alone.
        const Ogre::Vector3 axis(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                                 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        q = Ogre::Quaternion(Ogre::Radian(muzzle.roll), axis) * q;
    }
    return q;
}

Ogre::Quaternion WeaponWithCannons::getMuzzleOrientation(int cannon)
{
    return getTurretMuzzleOrientation(cannon);
}

Ogre::Vector3 WeaponWithCannons::getAimPoint(Component* target)
{
    return target ? target->getWorldPosition() : getWorldPosition();
}

// Without a parent hull the initial orientation is used as a world orientation.
Ogre::Vector3 WeaponWithCannons::getRestDirection() const
{
    const Ogre::Quaternion parentOrientation = parentHull ? parentHull->getWorldOrientation()
                                                          : Ogre::Quaternion::IDENTITY;
    return (parentOrientation * getInitialOrientation()) * Ogre::Vector3::UNIT_Z;
}

// Returns the aim point itself while it lies within maximumTurretAngle of the rest direction.
// Otherwise it returns a point 100 units away, with rest turned about the same axis by just the
// limit: with a limit of 45 degrees, a target 90 degrees off gives a point 45 degrees off on the
// same side.
Ogre::Vector3 WeaponWithCannons::limitAim(const Ogre::Vector3& position, const Ogre::Vector3& rest,
                                          const Ogre::Vector3& aim) const
{
    const Ogre::Quaternion q = rotationBetween(rest, aim - position);
    Ogre::Radian angleRadians;
    Ogre::Vector3 axis;
    q.ToAngleAxis(angleRadians, axis);
    float angle = angleRadians.valueRadians();
    wrapAngle(angle);
    if (std::fabs(angle) <= maximumTurretAngle)
        return aim;
    const float clamped = std::clamp(angle, -maximumTurretAngle, maximumTurretAngle);
    return position + (Ogre::Quaternion(Ogre::Radian(clamped), axis) * rest) * 100.0f;
}

// Climbs the whole parent chain and keeps the last physical object met, which is the topmost one.
// The search starts at the parent, so the weapon never returns itself; null means that no ancestor
// is physical.
PhysicalObject* WeaponWithCannons::rootBody() const
{
    PhysicalObject* top = nullptr;
    for (ModelObject* node = getParent(); node; node = node->getParent())
        if (PhysicalObject* body = node->asPhysicalObject())
            top = body;
    return top;
}

// Each early return leaves the turret's orientation and turretAngularVelocity as they were. An
// acceleration or top speed of zero or less keeps the turret still.
void WeaponWithCannons::aimTurret()
{
    if (!isAlive() || !enabled || accelerationAngular <= 0.0f || maximumSpeedAngular <= 0.0f)
        return;
    const UnitManager* units = Singleton<UnitManager>::instance;
    Element* owner = getOwnerElementOf();
    if (!units || !owner)
        return;
    const Ogre::Vector3 position = getWorldPosition();
    const Ogre::Vector3 direction = getWorldOrientation() * Ogre::Vector3::UNIT_Z;
    const int team = getOwnerTeam();

    Unit* nearest = units->findNearestUnit(team, position, false);
    const float ownRadius = boundingRadius(owner->getMainHull());
    const float reach = ownRadius + turretReach;
    if (!nearest)
        return;
    Ogre::Vector3 nearestPosition;
    nearest->getPosition(nearestPosition);
    // A coarse test that skips the target search when even the nearest unit is far off. The margin
    // is added to the squared distance, so it shrinks as the reach grows: a reach of 300 tests
    // against about 412, a reach of 1000 against about 1039.
    if ((nearestPosition - position).squaredLength() >= reach * reach + 80000.0f)
        return;

    // The search angle is wider than the turret's own limit, so the turret can already lean
    // towards a target it can't yet face; limitAim then holds it at the limit. 40 degrees give 60,
    // while 150 would give 225 and is capped at 180.
    const float cone = std::min(1.5f * maximumTurretAngle, pi);
    Component* target = units->findNearestTargetFrom(team, position, direction, cone, false);
    if (!target)
        return;
    const Ogre::Vector3 rest = getRestDirection();
    // The target's radius is added so that a large hull counts as soon as its edge comes within
    // reach.
    const float range = reach + boundingRadius(target);
    Ogre::Vector3 goal;
    if ((position - target->getWorldPosition()).squaredLength() < range * range)
    {
        Ogre::Vector3 offset = getWorldOrientation() * firingOffsetToAdd;
        if (firingOffsetLocalMultiplier > 0.0f)
        {
            Ogre::Vector3 ownerPosition;
            owner->getPosition(ownerPosition);
            // Shifts the aim by the weapon's own offset from its owner. With a multiplier of 1, a
            // weapon 5 units to the right aims 5 units to the right of the target, parallel to the
            // line from owner to target.
            offset += (position - ownerPosition) * firingOffsetLocalMultiplier;
        }
        goal = limitAim(position, rest, getAimPoint(target) + offset);
    }
    else
    {
        const Ogre::Vector3& w = turretAngularVelocity;
        // With the target out of range the turret heads back to rest. Both tests are needed: a
        // turret that is passing through the rest direction while still spinning has to be slowed
        // down first.
        if (direction == rest && std::fabs(w.x) <= 1e-5f && std::fabs(w.y) <= 1e-5f && std::fabs(w.z) <= 1e-5f)
            return;
        goal = position + rest * 100.0f;
    }
    turnToward(goal);
}

// Either steers the topmost physical body, whose own velocity is the starting point and which
// physics then turns, or turns only the weapon by integrating the velocity kept from the last
// step.
void WeaponWithCannons::turnToward(const Ogre::Vector3& goal)
{
    if (aimApplyingForceToParentHull)
    {
        PhysicalObject* root = rootBody();
        if (!root)
            return;
        const Ogre::Vector3 forward = root->getWorldOrientation() * Ogre::Vector3::UNIT_Z;
        turretAngularVelocity =
            computeTurnRate(root->getWorldPosition(), goal, forward, root->getAngularVelocity(), accelerationAngular,
                            maximumSpeedAngular, reachDestinationAtFullAngularSpeed);
        root->setAngularVelocity(turretAngularVelocity);
        return;
    }
    const Ogre::Vector3 forward = getWorldOrientation() * Ogre::Vector3::UNIT_Z;
    turretAngularVelocity = computeTurnRate(getWorldPosition(), goal, forward, turretAngularVelocity,
                                            accelerationAngular, maximumSpeedAngular,
                                            reachDestinationAtFullAngularSpeed);
    const GameClock* clock = Singleton<GameClock>::instance;
    // Without a clock the step is 0, so the turn below is the identity and the orientation stays
    // put.
    const float dt = clock ? clock->logicStepSeconds : 0.0f;
    const Ogre::Vector3& w = turretAngularVelocity;
    // One small rotation per axis, with Z applied first and X last. A rate of 2 about Y over a
    // step of 0.02 seconds turns the weapon by 0.04 radians.
    const Ogre::Quaternion turn = Ogre::Quaternion(Ogre::Radian(w.x * dt), Ogre::Vector3::UNIT_X) *
                                  Ogre::Quaternion(Ogre::Radian(w.y * dt), Ogre::Vector3::UNIT_Y) *
                                  Ogre::Quaternion(Ogre::Radian(w.z * dt), Ogre::Vector3::UNIT_Z);
    if (parentHull && parent)
    {
        // The initial orientation is changed between detaching and attaching, so the new
        // attachment is made with the turned value.
        detachFromParentHull();
        setInitialOrientation(turn * getInitialOrientation());
        attachToParentHull();
    }
    else
        setNodeOrientation(turn * getNodeOrientation());
}

// Deals the locked targets in turn to the cannons that fire in the current turn and starts over
// while cannons remain. Two locks and five firing cannons give A, B, A, B, A. Cannons that don't
// fire are passed over and keep the cleared slot.
void WeaponWithCannons::assignLockTargets()
{
    Element* owner = getOwnerElementOf();
    UnitHuman* human = owner ? owner->asUnitHuman() : nullptr;
    if (!human)
        return;
    TargetLock* lock = human->getTargetLock();
    if (!lock)
        return;
    clearLockTargets();
    const int count = static_cast<int>(cannons.size());
    int next = 0;
    bool found = true;
    while (next < count && found)
    {
        // Cleared for each pass because an empty lock list never advances next; only found then
        // ends the loop.
        found = false;
        for (int entry = 0; entry < lock->getCount() && next < count; ++entry)
        {
            Component* target = lock->getLocked(entry);
            if (target)
                found = true;
            while (next < count)
            {
                const bool fires = cannons[static_cast<size_t>(next)].firesInTurn(firingTurn);
                if (fires)
                    setLockTarget(next, target);
                ++next;
                if (fires)
                    break;
            }
        }
    }
    // Uncrosses lines of fire in one pass over the pairs. With muzzles at x = 0 and 10 and their
    // targets at 12 and 1, the first muzzle is 1 from the second target, nearer than to its own
    // (12) and nearer than the second muzzle (9), so they swap. Targets are read again for each
    // pair because an earlier swap may have changed them.
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
        {
            Component* ta = getLockTarget(a);
            Component* tb = getLockTarget(b);
            if (!ta || !tb)
                continue;
            const Ogre::Vector3 muzzleA = getMuzzlePosition(a);
            const Ogre::Vector3 muzzleB = getMuzzlePosition(b);
            const float aToB = muzzleA.squaredDistance(tb->getWorldPosition());
            if (aToB < muzzleA.squaredDistance(ta->getWorldPosition()) &&
                aToB < muzzleB.squaredDistance(tb->getWorldPosition()))
                swapLockTargets(a, b);
        }
}

void WeaponWithCannons::saveTurretData(XmlElement* element)
{
    if (!element)
        return;
    Weapon::saveWeaponData(element);
    XmlElement* data = new XmlElement("WeaponWithCannonsData");
    data->setFloatAttribute("MaximumTurretAngle", maximumTurretAngle * radiansToDegrees);
    data->setFloatAttribute("AccelerationAngular", accelerationAngular);
    data->setFloatAttribute("MaximumSpeedAngular", maximumSpeedAngular);
    writeSpacer(data, 24);
    data->setFloatAttribute("FiringOffsetLocalMultiplier", firingOffsetLocalMultiplier);
    writeVector(data, "FiringOffsetToAdd", firingOffsetToAdd);
    writeSpacer(data, 24);
    data->setIntAttribute("ReachDestinationAtFullAngularSpeed", reachDestinationAtFullAngularSpeed ? 1 : 0);
    data->setIntAttribute("AimApplyingForceToParentHull", aimApplyingForceToParentHull ? 1 : 0);
    element->linkEndChild(data);
    XmlElement* list = new XmlElement("Cannons");
    list->setIntAttribute("Number", static_cast<int>(cannons.size()));
    // Writes the highest turn index, undoing the increment in finishLoading. That method leaves at
    // least one turn, so the value isn't negative when it is cast.
    list->setUnsignedAttribute("FiringTurnMaximum", static_cast<unsigned>(turnCount - 1));
    for (const WeaponCannon& cannon : cannons)
    {
        XmlElement* child = new XmlElement("WeaponCannon");
        cannon.save(child);
        list->linkEndChild(child);
    }
    element->linkEndChild(list);
}
