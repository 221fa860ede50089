/*
 * Fires one projectile of each listed type in turn from the ship at four drifting dummies. The
 * constructor makes the managers, hooks them into the shared world drivers and fills the
 * projectile pool. After that fixedUpdate moves the dummies and, when the timer runs out, puts
 * lost dummies back before it fires. The driver lists hold plain pointers and callbacks into this
 * object, so the destructor takes them out before it destroys anything.
 */
#include "Game/States/Sandbox/ProjectileSandbox.h"

#include "Game/States/Sandbox/WorldDrivers.h"
#include "Game/Units/Players/Player.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Weapons/Weapon.h"
#include "Game/World/Elements/Compound.h"
#include "Game/World/Projectiles/Projectile.h"
#include "Game/World/Projectiles/ProjectileManager.h"
#include "Game/World/Projectiles/RopeManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Physics/Component.h"

#include <algorithm>
#include <cmath>

namespace
{
const Ogre::ColourValue shotColour(0.35f, 0.85f, 1.0f, 1.0f);
constexpr float shotPower = 60.0f;
// Dummies keep this far ahead of the ship and are placed again beyond this range.
constexpr float dummyDistance = 80.0f;
constexpr float dummyRange = 400.0f;

// The computer player that owns the dummies.
class Opponent : public Player
{
public:
    Opponent() : Player("ProjectileSandboxOpponent", 1, 1, 1) { colour[0] = 1.0f, colour[1] = 0.4f, colour[2] = 0.3f; }
    // Keeps no list of its own: the dummies are owned by the sandbox's vector.
    void addUnit(Unit*, UnitAgent*) override {}
};

// A target dummy: every contact counts.
class Dummy : public Compound
{
public:
    explicit Dummy(Player* owner) : Compound(owner, "..//XML//Sandbox//ProjectileDummy.xml", nullptr, nullptr) {}
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
};

// Stands in for the hook weapon: the hit is logged and a rope is tied from the ship to what the
// hook struck, released again 2.5 s later.
class HookWeapon : public Weapon
{
public:
    HookWeapon(Compound* ship, RopeManager* ropes) : Weapon(nullptr, ship), ship(ship), ropes(ropes) {}
    bool isEngaged() override { return false; }
    void playLaunchSound(const Ogre::Vector3&) override {}
    void hitWithHook(Projectile* hook, btCollisionShape* ownPart, Element* other, btCollisionShape* otherPart,
                     const Ogre::Vector3& point) override
    {
        Weapon::hitWithHook(hook, ownPart, other, otherPart, point);
        Component* from = ship ? ship->getMainHull() : nullptr;
        Component* to = other->getMainHull();
        // A rope needs a hull at both ends, so a hit on something without a main hull ties
        // nothing.
        if (!from || !to || !ropes)
            return;
        // The rope runs from the ship's hull position to the point of impact, not to the centre of
        // the struck hull, and is tied to both bodies.
        SoftObjectRope* rope = ropes->createRope(from->getWorldPosition(), point, from->getBody(), to->getBody(), 1.0f,
                                                 shotColour);
        ropes->releaseRope(rope, 2.5f);
    }

private:
    Compound* ship;
    RopeManager* ropes;
};

// The speed of a shot relative to the ship: capturing kinds and mines close in slowly.
float relativeSpeed(int type)
{
    // These speeds are added to the ship's velocity. Over the 74 units between the muzzle and a
    // dummy 80 units ahead, type 12 takes about 3.7 s and a default shot about 0.15 s, so slow
    // shots are still under way when the next ones are fired.
    switch (type)
    {
    case 3:
    case 5:
    case 7:
        return 40.0f;
    case 4:
    case 27:
        return 60.0f;
    case 12:
        return 20.0f;
    case 9:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26:
        return 150.0f;
    default:
        return ProjectileSandbox::shotSpeed;
    }
}
}

const std::vector<int>& ProjectileSandbox::firingOrder()
{
    // Thirty types without a repeat; at 1200 ms a shot, one round takes 36 s.
    static const std::vector<int> order = {1,  2,  6,  27, 16, 12, 3,  5,  9,  23, 8,  13, 10, 15, 11,
                                           14, 17, 18, 19, 20, 21, 22, 24, 25, 26, 4,  7,  100, 101, 102};
    return order;
}

ProjectileSandbox::ProjectileSandbox(Compound* ship, WorldDrivers& drivers) : ship(ship), drivers(drivers)
{
    if (Projectile::partNames.empty())
        registerProjectileName("Projectile");
    // The unit manager must exist before the dummies are registered with it, and the rope manager
    // before the hook weapon that keeps a pointer to it.
    units = owned.create<UnitManager>();
    projectiles = owned.create<ProjectileManager>();
    ropes = owned.create<RopeManager>();
    opponent = std::make_unique<Opponent>();
    hookWeapon = std::make_unique<HookWeapon>(ship, ropes);
    for (int index = 0; index < dummyCount; ++index)
    {
        auto dummy = std::make_unique<Dummy>(opponent.get());
        // All dummies are built from the same file, so the first failure ends the loop. The rest
        // of the code goes by the size of the list and works with fewer dummies.
        if (!dummy->isBuilt())
            break;
        placeDummy(dummy.get(), index);
        units->addTarget(dummy.get());
        dummies.push_back(std::move(dummy));
    }
    // The projectile manager steps right after the units, before the effects.
    drivers.updateOrder.insert(drivers.updateOrder.begin(), projectiles);
    drivers.updateOrder.push_back(ropes);
    drivers.clearOrder.push_back(projectiles);
    drivers.clearOrder.push_back(ropes);
    // These callbacks capture this object. The destructor removes them by position, two from the
    // end of resumeSteps and one from the end of shiftSteps.
    drivers.resumeSteps.push_back([this] { projectiles->recycleAll(); });
    drivers.resumeSteps.push_back([this] { ropes->clear(); });
    drivers.shiftSteps.push_back([this](const Ogre::Vector3& offset) {
        projectiles->shiftOrigin(offset);
        ropes->shiftOrigin(offset);
        // The dummies are moved by the same offset as the shots and ropes, so the distances
        // between them stay the same when the world's origin shifts.
        for (const auto& dummy : dummies)
            dummy->translate(offset);
    });
    if (ship)
    {
        projectiles->preload(ship);
        // One of every other type of the firing order is built here too, so every shot of a
        // round comes from the pool without reading a file during play.
        for (int type : firingOrder())
            if (projectiles->getPool().getFree().end() ==
                std::find_if(projectiles->getPool().getFree().begin(), projectiles->getPool().getFree().end(),
                             [type](const ElementPool::Entry& entry) { return entry.typeId == type; }))
                projectiles->createProjectile(ship, type, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                                              shotPower, shotColour);
        // Takes back what was created just now to fill the pool, so that no shot is in play before
        // the timer first fires.
        projectiles->recycleAll();
    }
    // The first shot comes one full interval after construction.
    nextShotMs = GameClock::currentGameMs() + shotIntervalMs;
}

ProjectileSandbox::~ProjectileSandbox()
{
    auto drop = [](std::vector<PoolManager*>& list, PoolManager* manager) {
        // Removes every entry equal to the manager and does nothing if there is none.
        list.erase(std::remove(list.begin(), list.end(), manager), list.end());
    };
    drop(drivers.updateOrder, projectiles);
    drop(drivers.updateOrder, ropes);
    drop(drivers.clearOrder, projectiles);
    drop(drivers.clearOrder, ropes);
    // Relies on this sandbox's callbacks still being the last in both lists, so whoever added some
    // later must have removed them by now.
    drivers.resumeSteps.resize(drivers.resumeSteps.size() - 2);
    drivers.shiftSteps.pop_back();
    // Projectiles first: what they bound or swallowed is released before the dummies go.
    projectiles->clear();
    ropes->clear();
    // Needs the unit manager alive and the dummies still valid, so it stands between the clearing
    // of the shots and the two destructions below.
    for (const auto& dummy : dummies)
        units->removeTarget(dummy.get());
    dummies.clear();
    owned.destroyAll();
}

void ProjectileSandbox::placeDummy(Compound* dummy, int index)
{
    // Without a ship the dummies are laid out around the world's origin.
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    if (ship)
    {
        ship->getPosition(position);
        ship->getOrientation(orientation);
    }
    const Ogre::Vector3 lateral[dummyCount] = {Ogre::Vector3(-14.0f, 0.0f, 0.0f), Ogre::Vector3(14.0f, 0.0f, 0.0f),
                                              Ogre::Vector3(0.0f, 10.0f, 10.0f), Ogre::Vector3(0.0f, -10.0f, 20.0f)};
    // The sideways offset is turned with the ship. For an unrotated ship at the origin, index 2
    // lands at (0, 10, 90).
    position += orientation * (Ogre::Vector3(0.0f, 0.0f, dummyDistance) + lateral[index % dummyCount]);
    // Facing the ship, so AI missiles would lock on them too.
    const Ogre::Quaternion facing = orientation * Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y);
    dummy->reset(opponent.get(), &position, &facing);
    dummy->materialise(position, facing);
}

void ProjectileSandbox::replaceDummies()
{
    if (!ship)
        return;
    Ogre::Vector3 shipPosition;
    ship->getPosition(shipPosition);
    const Ogre::Vector3 forward = ship->getDirection();
    for (size_t index = 0; index < dummies.size(); ++index)
    {
        Compound* dummy = dummies[index].get();
        if (dummy->isAttached())
            continue; // bound or swallowed: it goes with its captor
        Ogre::Vector3 position;
        dummy->getPosition(position);
        const Ogre::Vector3 offset = position - shipPosition;
        // A negative dot product means that the ship has passed the dummy: with the ship facing
        // +Z, an offset of (0, 0, -5) gives -5. Squared lengths are compared to save a square
        // root, so the limit is 400 * 400.
        if (dummy->isFinished() || offset.squaredLength() > dummyRange * dummyRange || offset.dotProduct(forward) < 0.0f)
            placeDummy(dummy, static_cast<int>(index));
    }
}

void ProjectileSandbox::fixedUpdate()
{
    const Ogre::Vector3 shipVelocity = ship ? ship->getLinearVelocity() : Ogre::Vector3::ZERO;
    // The remainder keeps the value below 20 s, so a float still resolves single milliseconds
    // however long the game has run.
    const float seconds = static_cast<float>(GameClock::currentGameMs() % 20000) * 0.001f;
    for (size_t index = 0; index < dummies.size(); ++index)
    {
        Compound* dummy = dummies[index].get();
        if (!dummy->isAttached() && !dummy->isDead() && !dummy->isDying())
        {
            // A slow sideways sway on top of the ship's pace.
            const float phase = seconds * 0.6f + static_cast<float>(index) * 1.7f;
            // The ship's velocity keeps the dummies in step with it. The sway is in world axes and
            // reaches 6 / 0.6 = 10 units to each side and 3 / 0.6 = 5 up and down, and the 1.7
            // added per index keeps the dummies out of unison.
            dummy->setLinearVelocity(shipVelocity + Ogre::Vector3(6.0f * std::sin(phase), 3.0f * std::cos(phase), 0.0f));
        }
        // Runs for every dummy, including the bound and dying ones that get no drift above.
        dummy->update();
        dummy->updateVisuals();
    }
    if (GameClock::currentGameMs() < nextShotMs)
        return;
    // Counted from now and not from the missed time, so a long pause is followed by one shot and
    // not by a burst.
    nextShotMs = GameClock::currentGameMs() + shotIntervalMs;
    // Comes before the shot, so that fire() finds dummies ahead of the ship to aim at.
    replaceDummies();
    fire();
}

void ProjectileSandbox::fire()
{
    if (!ship)
        return;
    const std::vector<int>& order = firingOrder();
    const int type = order[static_cast<size_t>(shotsFired) % order.size()];
    // Counted before the shot is made, so a type that cannot be created is skipped and does not
    // hold up the round.
    ++shotsFired;
    Ogre::Vector3 from;
    ship->getPosition(from);
    // Stays the ship's own direction if no dummy qualifies, and the shot then flies straight
    // ahead.
    Ogre::Vector3 aim = ship->getDirection();
    // Aimed at the nearest dummy in front.
    float nearest = dummyRange * dummyRange;
    for (const auto& dummy : dummies)
    {
        Ogre::Vector3 at;
        dummy->getPosition(at);
        const Ogre::Vector3 offset = at - from;
        if (!dummy->isDead() && offset.dotProduct(aim) > 0.0f && offset.squaredLength() < nearest)
        {
            nearest = offset.squaredLength();
            aim = offset.normalisedCopy();
        }
    }
    const Ogre::Vector3 start = from + aim * 6.0f;
    // The second argument is the axis for a half turn, needed when the aim points exactly along -Z
    // and the rotation axis would otherwise be undefined.
    const Ogre::Quaternion orientation = Ogre::Vector3::UNIT_Z.getRotationTo(aim, Ogre::Vector3::UNIT_Y);
    Projectile* shot = projectiles->createProjectile(ship, type, start, orientation, shotPower, shotColour);
    if (!shot)
        return;
    // With the ship moving at 100 along the aim, a type 4 shot gets 100 + 60 = 160, so it still
    // leaves the ship at 60.
    shot->setLinearVelocity(ship->getLinearVelocity() + aim * relativeSpeed(type));
    // Gives the hook its weapon, whose hitWithHook above ties the rope.
    if (type == 23)
        shot->setWeapon(hookWeapon.get());
    if (type == 12)
    {
        // Faded in from clear: the flourish plays when it turns fully opaque.
        shot->setAlpha(0.0f);
        shot->fadeAlpha(0.0f, 1.0f, 0.4f);
    }
    logLine("Projectile sandbox: fired type " + std::to_string(type) + " (" + ProjectileManager::typeName(type) + ")",
            3);
}
