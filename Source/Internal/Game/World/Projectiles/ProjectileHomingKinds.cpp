/*
 * Steers the missile, the hook and the mine through their movement target or movement module.
 * Missile and hook share one cycle per update: the base step, then followTarget for a hull already
 * set, otherwise a new search that ends in lock or fireForward, and last the trails. The mine
 * searches on every update too, but moves to a point near the enemy and ignores contacts. A launch
 * goes through startShot, which restarts trail, life or clock, so a reused object behaves like a
 * new one.
 */
#include "Game/World/Projectiles/ProjectileHomingKinds.h"

#include "Game/Rules/SessionManager.h"
#include "Game/Units/Modules/ModuleMovementAI.h"
#include "Game/Units/Modules/ModuleWeaponry.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Weapons/Weapon.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/RandomGenerator.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/Trail.h"

namespace
{
// Null goes in and out unharmed, and an owner that is not an Element also gives null, so callers
// test only the result.
Element* ownerElementOf(Component* hull)
{
    return hull ? dynamic_cast<Element*>(hull->getOwner()) : nullptr;
}

Ogre::ColourValue playerColour(const Player* player)
{
    return player ? Ogre::ColourValue(player->colour[0], player->colour[1], player->colour[2], player->colour[3])
                  : Ogre::ColourValue::White;
}

// The hook takes its colours from the session and not from its owner, with white when there is no
// session.
Ogre::ColourValue sessionPlayerColour()
{
    const SessionManager* session = Singleton<SessionManager>::instance;
    return session ? session->primeColour : Ogre::ColourValue::White;
}

UnitManager* units()
{
    return Singleton<UnitManager>::instance;
}
}

ProjectileMissile::ProjectileMissile(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                                     const Ogre::Quaternion& orientation, float power)
    : Projectile(launcher, path, position, orientation, power)
{
    // A virtual call in a constructor stops at this class, so an override of startTrail would not
    // run here. The hook therefore builds through the NoStart constructor and gets its own trail
    // from start.
    startTrail();
    fireForward();
}

ProjectileMissile::ProjectileMissile(NoStart, Compound* launcher, const std::string& path,
                                     const Ogre::Vector3& position, const Ogre::Quaternion& orientation, float power)
    : Projectile(launcher, path, position, orientation, power)
{
}

ProjectileMissile::~ProjectileMissile()
{
    destroyTrails();
}

void ProjectileMissile::startShot()
{
    startTrail();
    fireForward();
}

void ProjectileMissile::startTrail()
{
    // A shot recycled without being destroyed still holds its last trail.
    destroyTrails();
    addTrail(2, 20, 100.0f, 1.5f, playerColour(owner), Ogre::Vector3::ZERO, false);
}

void ProjectileMissile::updateTrails()
{
    // Without a main hull, or with no trail list on it, there is nothing to update.
    Component* main = getMainHull();
    const std::vector<Trail*>* trails = main ? main->getTrails() : nullptr;
    if (!trails)
        return;
    const Ogre::Vector3 drift = 0.4f * getLinearVelocity();
    for (Trail* trail : *trails)
    {
        trail->setDamping(linearDamping, angularDamping);
        trail->setDrift(drift);
    }
}

// A null hull, or one whose owner is not an Element, clears the movement target.
void ProjectileMissile::lock(Component* hull)
{
    setMovementTarget(ownerElementOf(hull), 1.0f, 0.0f);
}

bool ProjectileMissile::followTarget()
{
    if (!target)
        return false;
    if (target->isAlive())
        lock(target);
    else
    {
        // Still returns true after dropping a dead hull, so the search for a new one waits until
        // the next update.
        target = nullptr;
        fireForward();
    }
    return true;
}

void ProjectileMissile::update()
{
    Projectile::update();
    // A hull found by the search is passed to lock but not stored in target here, so the search
    // runs again on the next update and can change to a nearer unit.
    if (!followTarget())
    {
        UnitManager* manager = units();
        // Without an owner the search runs for team -1.
        const int playerId = owner ? owner->getTeam() : -1;
        const Ogre::Vector3 here = position();
        const Ogre::Vector3 direction = getDirection();
        Component* candidate = nullptr;
        // A missile without a human owner searches a wide cone of 45 degrees but has to pass the
        // facing test; a human's missile gets 10 degrees and no such test.
        if (manager && !isHumanOwned())
        {
            candidate = manager->findNearestTargetFrom(playerId, here, direction, aiCone, false);
            // Only a unit that faces the missile's side of space is locked.
            Element* unit = ownerElementOf(candidate);
            // Points from the unit to the missile. A unit turned 60 degrees from that line is
            // kept, and one turned 120 degrees is rejected because the limit is 90. Without a
            // candidate the vector is zero and goes unused, as the null unit decides first.
            const Ogre::Vector3 toMissile = here - (candidate ? candidate->getWorldPosition() : here);
            if (!unit || unit->getDirection().angleBetween(toMissile).valueRadians() > facingLimit)
                candidate = nullptr;
        }
        else if (manager)
            candidate = manager->findNearestTargetFrom(playerId, here, direction, humanCone, false);
        if (candidate)
            lock(candidate);
        else
            fireForward();
    }
    // Comes after the steering, so the trails take the damping and velocity that hold at the end
    // of the step.
    updateTrails();
}

void ProjectileMissile::setMovementTarget(Element* newTarget, float a, float b)
{
    Element* current = movementQuery();
    // lock calls this on every update, so an unchanged target has to end here. Without the test, a
    // repeated null would start the new-lock markers again and again. Changing straight from one
    // unit to another starts neither kind.
    if (newTarget == current)
        return;
    if (!current)
        startMarkers(11, 0.5f, 1, 1, 2);
    else if (!newTarget)
        startMarkers(12, 0.3f, 1, 1, 2);
    Compound::setMovementTarget(newTarget, a, b);
}

bool ProjectileMissile::onHit(btCollisionShape*, Element* other, btCollisionShape* otherPart, const Ogre::Vector3&)
{
    // Once the flag is set, further contacts do no damage and start no second explosion.
    if (hitFlag)
        return true;
    // Elements of the same player leave the shot as it is, with no damage and no explosion.
    if (isSamePlayer(other))
        return false;
    damage(other, otherPart, power);
    explodeAt(position());
    return true;
}

void ProjectileMissile::explodeWith(const Ogre::Vector3& point, const Ogre::ColourValue& affectorColour)
{
    // Scale and position are read and the effects requested before the base explosion runs. The
    // effects sit at the shot's own position; only the base call gets the given point.
    const float mean = getMeanScale();
    const Ogre::Vector3 here = position();
    requestDebris(1, here, 0.3f, mean, 16.0f * mean);
    requestAffector(this, 0, 2, here, 100.0f * mean, 5.0f * mean, true, affectorColour);
    Projectile::explodeAt(point);
}

void ProjectileMissile::explodeAt(const Ogre::Vector3& point)
{
    explodeWith(point, ownColour());
}

void ProjectileMissile::destroy(bool withEffects)
{
    // The trails go first, while the compound they were added to is still whole.
    destroyTrails();
    Compound::destroy(withEffects);
}

ProjectileHook::ProjectileHook(Compound* launcher, const std::string& path, const Ogre::Vector3& position,
                               const Ogre::Quaternion& orientation, float power)
    : ProjectileMissile(NoStart{}, launcher, path, position, orientation, power)
{
}

void ProjectileHook::start()
{
    startTrail();
    fireForward();
    destroyAfter(lifeSeconds);
}

void ProjectileHook::startShot()
{
    start();
}

void ProjectileHook::startTrail()
{
    destroyTrails();
    addTrail(2, 20, 500.0f, 1.5f, sessionPlayerColour(), Ogre::Vector3::ZERO, false);
}

void ProjectileHook::update()
{
    Projectile::update();
    if (!followTarget())
    {
        UnitManager* manager = units();
        const Ogre::Vector3 here = position();
        Component* candidate =
            manager ? manager->findNearestTargetFrom(owner ? owner->getTeam() : -1, here, getDirection(), humanCone,
                                                     false)
                    : nullptr;
        // The range is squared: a hull 450 units away gives 202500 and is locked, while one at 600
        // gives 360000 and is passed over. Unlike the missile, the hook uses the narrow cone for
        // every owner.
        if (candidate && candidate->getWorldPosition().squaredDistance(here) < lockSquaredRange)
            lock(candidate);
        else
            fireForward();
    }
    updateTrails();
}

bool ProjectileHook::onHit(btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                           const Ogre::Vector3& point)
{
    if (hitFlag)
        return true;
    if (isSamePlayer(other))
        return false;
    // The weapon is told before the explosion, while the hook is still intact. The hook does no
    // damage itself, and without a weapon it only explodes.
    if (weapon)
        weapon->hitWithHook(this, ownPart, other, otherPart, point);
    explodeAt(point);
    return true;
}

void ProjectileHook::explodeAt(const Ogre::Vector3& point)
{
    explodeWith(point, sessionPlayerColour());
}

void ProjectileMine::start()
{
    // Restarts both the clock and the unfolding, which updateVisuals measures from here.
    startTime = gameTime();
    deployTime = 0.0f;
    // Without an owner the hulls keep the colours they have.
    if (owner)
    {
        const Ogre::ColourValue colour = playerColour(owner);
        forEachHull([&colour](Component* hull) { hull->setColour(colour); });
    }
    setExpiry(lifeSeconds);
}

void ProjectileMine::startShot()
{
    start();
}

void ProjectileMine::hover(const Ogre::Vector3& destination, const Ogre::Vector3& velocity)
{
    // The cast gives null for a missing module or one of another kind, and the mine then gets no
    // order to move.
    if (auto* ai = dynamic_cast<ModuleMovementAI*>(movement))
        ai->moveTo(destination, velocity, 0, 1);
}

void ProjectileMine::update()
{
    Projectile::update();
    UnitManager* manager = units();
    const Ogre::Vector3 here = position();
    Component* found = nullptr;
    // With a launcher, the search starts from its position and facing, within 90 degrees, so the
    // mine guards the launcher's front. Without one, it takes the enemy nearest to the mine
    // itself.
    if (manager && launcher)
    {
        Ogre::Vector3 from;
        launcher->getPosition(from);
        const Player* shooter = launcher->getOwner();
        found = manager->findNearestTargetFrom(shooter ? shooter->getTeam() : -1, from, launcher->getDirection(),
                                               ProjectileMissile::facingLimit, false);
    }
    else if (manager)
        found = manager->findNearestTarget(owner ? owner->getTeam() : -1, here);
    if (found)
    {
        const Ogre::Vector3 hull = found->getWorldPosition();
        Ogre::Vector3 away = here - hull;
        // A mine exactly on the hull has no direction to normalise; the zero vector then makes the
        // hull itself the destination.
        if (away.squaredLength() > 0.0f)
            away.normalise();
        float reach = getLargestScale() + 100.0f;
        if (ModuleWeaponry* weapons = getWeaponry())
            reach = weapons->getMaxRange();
        Element* unit = ownerElementOf(found);
        // Half the reach away from the hull, on the side where the mine already is: a weapon range
        // of 600 puts it 300 units off. The unit's velocity goes along with the order.
        hover(hull + away * 0.5f * reach, unit ? unit->getLinearVelocity() : Ogre::Vector3::ZERO);
        return;
    }
    if (launcher)
    {
        Ogre::Vector3 from;
        launcher->getPosition(from);
        // With no enemy found, it waits 200 units ahead of the launcher. The random offset is
        // drawn anew on every update, so the waiting point keeps shifting.
        hover(from + 200.0f * launcher->getDirection() + RandomGenerator::shared().randomVector(150.0f),
              Ogre::Vector3::ZERO);
    }
    else
        hover(here, Ogre::Vector3::ZERO);
}

void ProjectileMine::updateVisuals()
{
    Projectile::updateVisuals();
    const GameClock* clock = Singleton<GameClock>::instance;
    // Does work only on render steps and stops for good once the second limit is passed, until
    // start sets deployTime back to 0.
    if (!clock || !clock->renderStep || deployTime >= secondDeploy)
        return;
    const float seconds = static_cast<float>(clock->gameMs - startTime) * 0.001f;
    // With draws at 0.5, 0.7 and 1.2 s, the second one sets links 0 and 1, and the third sets
    // links 2 to 5.
    if (deployTime < firstDeploy)
    {
        deployTime = seconds;
        if (deployTime >= firstDeploy)
        {
            setLinkIterations(0, 1);
            setLinkIterations(1, 1);
        }
        return;
    }
    deployTime = seconds;
    if (deployTime >= secondDeploy)
        for (int link = 2; link <= 5; ++link)
            setLinkIterations(link, 1);
}
