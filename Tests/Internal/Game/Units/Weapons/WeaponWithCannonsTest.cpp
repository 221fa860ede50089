// Weapons with cannons: firing turns, the turret's target search, cone and limit, and the
// spreading of locked targets over the cannons.

#include "Internal/Game/Units/WeaponTestSupport.h"

#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Weapons/WeaponProjectile.h"

#include <cmath>

namespace
{
using WeaponWithCannonsTest = WeaponWorldTest;

// Builds a cannon from its first and last firing turn, counted from 0, and its place in the
// weapon's frame; the other fields keep the layout's defaults. The tests below pass the same
// number twice, which ties the cannon to one turn.
CannonLayout cannonInTurns(int start, int end, const Ogre::Vector3& position = Ogre::Vector3::ZERO)
{
    CannonLayout cannon;
    cannon.start = start;
    cannon.end = end;
    cannon.position = position;
    return cannon;
}

// The angle does not depend on the lengths of the vectors, so callers can pass offsets that are
// not normalised.
float degreesBetween(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    return a.angleBetween(b).valueDegrees();
}

// A maximum of 0 falls back on the last end, so ends 0, 1, 2 give 3 turns; a maximum of 5 gives 6
// whatever the ends are. A negative maximum does not fall back: -4 with ends 0 and 1 gives 1 turn,
// not 2. What is written back is the turn count less one, not the number read.
TEST_F(WeaponWithCannonsTest, TurnCountComesFromTheMaximumOrTheLastEndAndIsAtLeastOne)
{
    struct Row
    {
        std::vector<int> ends;
        int maximum;
        int turns;
        unsigned written;
    };
    const Row rows[] = {
        {{0, 1, 2}, 0, 3, 2}, {{0, 1, 2}, 5, 6, 5}, {{0, 0}, 0, 1, 0}, {{}, 0, 1, 0}, {{0, 1}, -4, 1, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("maximum " + std::to_string(row.maximum) + ", " + std::to_string(row.ends.size()) + " cannons");
        WeaponLayout layout;
        layout.turnMaximum = row.maximum;
        // Any default cannons go first, so that the row without ends tests a weapon that has none.
        layout.cannons.clear();
        for (int end : row.ends)
            layout.cannons.push_back(cannonInTurns(end, end));
        auto weapon = probe(layout);
        EXPECT_EQ(weapon->getTurnCount(), row.turns);
        std::vector<int> cycle;
        // One step more than the turn count, each reading the turn before advancing it: 3 turns
        // give 0, 1, 2, 0.
        for (int step = 0; step < row.turns + 1; ++step)
        {
            cycle.push_back(weapon->getFiringTurn());
            weapon->advanceFiringTurn();
        }
        EXPECT_EQ(cycle.back(), 0); // a whole round comes back to turn 0
        EXPECT_EQ(cycle[static_cast<size_t>(row.turns) - 1], row.turns - 1);

        XmlDocument written;
        XmlElement* element = new XmlElement("Weapon");
        written.linkEndChild(element);
        weapon->saveWeaponData(element);
        // No row expects -1, so a value left unread cannot pass for a written one.
        int maximum = -1;
        ASSERT_NE(element->firstChildElement("Cannons"), nullptr);
        element->firstChildElement("Cannons")->queryIntAttribute("FiringTurnMaximum", &maximum);
        EXPECT_EQ(static_cast<unsigned>(maximum), row.written);
    }
}

// A target outside the limit is replaced by a point on the edge of the limit, 100 units from the
// turret, whatever the target's own distance. A target inside it comes back unchanged.
TEST_F(WeaponWithCannonsTest, TheTurretAimsAtMostItsLimitOffTheRestDirection)
{
    WeaponLayout layout;
    layout.turretAngle = 60.0f;
    auto weapon = probe(layout);
    const Ogre::Vector3 position(0.0f, 0.0f, 0.0f);
    const Ogre::Vector3 rest = Ogre::Vector3::UNIT_Z;
    const Ogre::Radian off = Ogre::Degree(100.0f);
    // A positive turn about Y carries +Z toward +X, so the target lies 100 degrees off on the +X
    // side. The limited goal must keep to that side, at x = 100 x sin 60, about 86.6.
    const Ogre::Vector3 target = Ogre::Quaternion(off, Ogre::Vector3::UNIT_Y) * rest * 500.0f;
    const Ogre::Vector3 goal = weapon->limitAim(position, rest, target);
    EXPECT_NEAR(degreesBetween(goal - position, rest), 60.0f, 0.01f);
    EXPECT_NEAR((goal - position).length(), 100.0f, 0.01f);
    EXPECT_GT(goal.x, 0.0f); // toward the target's side
    // 40 degrees is within the limit of 60, so the point keeps its distance of 500.
    const Ogre::Vector3 near = Ogre::Quaternion(Ogre::Degree(40.0f), Ogre::Vector3::UNIT_Y) * rest * 500.0f;
    EXPECT_EQ(weapon->limitAim(position, rest, near), near);
}

// The search cone is one and a half times the turret's limit, measured from the rest direction: 60
// gives 90, and 150 gives 225, held at 180. The enemy ahead is about 8.5 degrees off that
// direction, the one behind about 171.5.
TEST_F(WeaponWithCannonsTest, TheTurretSearchesItsConeCappedAtAHalfTurn)
{
    struct Row
    {
        float limit; // degrees
        Ogre::Vector3 enemy;
        bool turns;
    };
    const Row rows[] = {
        {0.0f, Ogre::Vector3(30.0f, 0.0f, 200.0f), false},     // no turret at all
        {60.0f, Ogre::Vector3(30.0f, 0.0f, 200.0f), true},     // ahead, inside the cone
        {60.0f, Ogre::Vector3(30.0f, 0.0f, -200.0f), false},   // behind: outside a 90-degree cone
        {150.0f, Ogre::Vector3(30.0f, 0.0f, -200.0f), true},   // 225 degrees is capped to the whole sphere
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("limit " + std::to_string(row.limit) + ", enemy at z " + std::to_string(row.enemy.z));
        WeaponLayout layout;
        layout.turretAngle = row.limit;
        layout.acceleration = 20.0f;
        layout.speed = 4.0f;
        auto weapon = probe(layout);
        UnitAI* enemy = placeEnemy(row.enemy);
        ASSERT_NE(enemy, nullptr);
        const Ogre::Quaternion before = weapon->getWorldOrientation();
        // The turret turns by small steps, so several are run before the change of orientation is
        // measured against its 0.01 degree tolerance.
        for (int step = 0; step < 5; ++step)
        {
            advance(10);
            weapon->step();
        }
        EXPECT_EQ(weapon->getTurretAngularVelocity() != Ogre::Vector3::ZERO, row.turns);
        EXPECT_EQ(!weapon->getWorldOrientation().equals(before, Ogre::Degree(0.01f)), row.turns);
        // The enemy goes back before the next row, or that row's turret could find it as well as
        // its own.
        units->recycleUnits();
    }
}

// With its one enemy 5000 units away the turret has no target, and a step then neither brakes nor
// steers it.
TEST_F(WeaponWithCannonsTest, WithNoEnemyNearTheTurretKeepsTurning)
{
    WeaponLayout layout;
    layout.turretAngle = 60.0f;
    layout.acceleration = 20.0f;
    layout.speed = 4.0f;
    auto weapon = probe(layout);
    ASSERT_NE(placeEnemy(Ogre::Vector3(0.0f, 0.0f, 5000.0f)), nullptr);
    const Ogre::Vector3 spin(0.0f, 0.5f, 0.0f);
    // The spin is given by hand because a turret at rest could not show whether a step slows it;
    // the exact comparison below lets no damping through.
    weapon->setTurretAngularVelocity(spin);
    advance(10);
    weapon->step();
    EXPECT_EQ(weapon->getTurretAngularVelocity(), spin);
}

// The passes hand out the targets in lock order, starting again when they run out: four cannons
// and two targets give 0, 1, 0, 1. Pairing by distance then exchanges targets between cannons. In
// the second row, exchanging those of cannons 0 and 3 gives 1, 1, 0, 0, and each target keeps two
// cannons. In the first row both targets share one place, so no exchange is nearer.
TEST_F(WeaponWithCannonsTest, LockedTargetsGoToTheCannonsInPassesThenPairByDistance)
{
    struct Row
    {
        Ogre::Vector3 first;
        Ogre::Vector3 second;
        int expected[4]; // 0 the first target, 1 the second
    };
    const Row rows[] = {
        // Both far ahead on the axis: the passes alone, first and second alternating.
        {Ogre::Vector3(0.0f, 0.0f, 400.0f), Ogre::Vector3(0.0f, 0.0f, 400.0f), {0, 1, 0, 1}},
        // The first to the right, the second to the left: each side's cannons take the nearer one.
        {Ogre::Vector3(100.0f, 0.0f, 50.0f), Ogre::Vector3(-100.0f, 0.0f, 50.0f), {1, 1, 0, 0}},
    };
    for (const Row& row : rows)
    {
        WeaponLayout layout;
        layout.hasLock = 1;
        layout.cannons = {cannonInTurns(0, 0, Ogre::Vector3(-3.0f, 0.0f, 0.0f)),
                        cannonInTurns(0, 0, Ogre::Vector3(-1.0f, 0.0f, 0.0f)),
                        cannonInTurns(0, 0, Ogre::Vector3(1.0f, 0.0f, 0.0f)),
                        cannonInTurns(0, 0, Ogre::Vector3(3.0f, 0.0f, 0.0f))};
        auto weapon = probe(layout);
        UnitAI* first = placeEnemy(row.first);
        UnitAI* second = placeEnemy(row.second);
        ASSERT_TRUE(first && second);
        Component* hulls[2] = {first->getMainHull(), second->getMainHull()};
        TargetLock* lock = probeOwner->asUnitHuman()->getTargetLock();
        // The list is filled directly, without a lock search, so the order of the two targets is
        // fixed.
        lock->locked = {hulls[0], hulls[1]};
        weapon->assignLockTargets();
        for (int cannon = 0; cannon < 4; ++cannon)
            EXPECT_EQ(weapon->getLockTarget(cannon), hulls[row.expected[cannon]]) << "cannon " << cannon;
        // The lock is emptied before the units are recycled, so it does not hold on to hulls of
        // units that are gone.
        lock->locked.clear();
        units->recycleUnits();
    }
}

TEST_F(WeaponWithCannonsTest, MuzzlesSitInTheWeaponFrameAndRollAboutTheirDirection)
{
    WeaponLayout layout;
    CannonLayout cannon = cannonInTurns(0, 0, Ogre::Vector3(0.5f, 0.0f, 1.0f));
    cannon.direction = Ogre::Vector3::UNIT_X;
    cannon.roll = 90.0f;
    layout.cannons = {cannon};
    auto weapon = probe(layout);
    const Ogre::Vector3 muzzle = weapon->getMuzzlePosition(0);
    // The offset is added without a rotation, which holds because the weapon's frame is in line
    // with the world here.
    EXPECT_TRUE(muzzle.positionEquals(weapon->getWorldPosition() + Ogre::Vector3(0.5f, 0.0f, 1.0f), 1e-3f));
    const Ogre::Quaternion q = weapon->getMuzzleOrientation(0);
    EXPECT_TRUE((q * Ogre::Vector3::UNIT_Z).positionEquals(Ogre::Vector3::UNIT_X, 1e-3f));
    // The roll turns the muzzle's up axis about its direction.
    EXPECT_NEAR(std::fabs((q * Ogre::Vector3::UNIT_Y).x), 0.0f, 1e-3f);
    // With neither an x nor a y part, the up axis lies along z: a quarter turn about X has taken
    // it off Y. The check leaves open which way along z it points.
    EXPECT_NEAR(std::fabs((q * Ogre::Vector3::UNIT_Y).y), 0.0f, 1e-3f);
}
}
