// Launchers and guns: ammunition and its markers, dispersion, the soul launcher, launch sounds,
// types without a projectile class, lock targets on the projectiles and the auto-aim weapon.

#include "Internal/Game/Units/WeaponTestSupport.h"
#include "Internal/GameEngine/Support/CapturedLog.h"

#include "Game/Presentation/HudManager.h"
#include "GameEngine/Scene/Prompter.h"
#include "Game/Rules/GoalManager.h"
#include "Game/Units/Core/TargetLock.h"
#include "Game/Units/Weapons/WeaponProjectile.h"
#include "Game/Units/Weapons/WeaponProjectileAutoAim.h"
#include "Game/World/Elements/GlyphNumeral.h"
#include "Game/World/Fields/Affector.h"
#include "Game/World/Projectiles/Projectile.h"
#include "GameEngine/Physics/Component.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
// Builds armed units from small layouts, fires their weapons and compares ammunition, projectiles,
// sounds, recoil and muzzle flashes with expected values. Most tests follow one path: a layout
// goes to gun(), which arms a unit and fetches its weapon, and fireOnce() then moves the clock
// past the reload, fires and counts the launches. The projectile and affector pools, the clock and
// the goal and HUD managers come from the base fixture and are shared, so a count is taken as a
// difference or after recycling. Firing without first advancing the clock would run into the
// reload.
class WeaponProjectileTest : public WeaponWorldTest
{
protected:
    // The cast gives null when the layout's type built another weapon class or none, so callers
    // assert the result before using it.
    WeaponProjectile* gun(const WeaponLayout& layout, bool humanOwner = true, bool prompter = false)
    {
        Unit* unit = makeArmed({layout}, humanOwner, Ogre::Vector3::ZERO, prompter);
        return dynamic_cast<WeaponProjectile*>(firstWeapon(unit, layout.priority));
    }
    // One fire attempt after the reload; answers the projectiles it launched.
    size_t fireOnce(Weapon* weapon)
    {
        // The 200 ms must exceed the layout's reload. A test with a longer reload would see 0
        // launches here for the wrong reason.
        advance(200);
        // Counting the difference lets projectiles of earlier volleys stay in the pool without
        // spoiling the result.
        const size_t before = activeProjectiles();
        weapon->fire();
        return activeProjectiles() - before;
    }
};

// Two muzzles, half a unit to either side, so a full volley launches two. The four markers exceed
// the largest limited magazine tested, 3, which leaves room for markers that must be off.
WeaponLayout twoCannons()
{
    WeaponLayout layout;
    CannonLayout left;
    left.position = Ogre::Vector3(-0.5f, 0.0f, 1.0f);
    CannonLayout right;
    right.position = Ogre::Vector3(0.5f, 0.0f, 1.0f);
    layout.cannons = {left, right};
    layout.markers = 4;
    return layout;
}

TEST_F(WeaponProjectileTest, AmmunitionRunsOutOverTheVolleysAndTheMarkersCountIt)
{
    struct Row
    {
        int maximumAmmo;
        size_t launched[3];
        int ammunition[3];
    };
    // With 3 rounds and two cannons the first volley launches 2 and leaves 1, the second can
    // launch only 1, and the third launches none. A maximum of -1 means unlimited and the count
    // stays at -1, while 0 is empty from the start.
    const Row rows[] = {
        {3, {2, 1, 0}, {1, 0, 0}},
        {-1, {2, 2, 2}, {-1, -1, -1}},
        {0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("MaximumAmmo " + std::to_string(row.maximumAmmo));
        WeaponLayout layout = twoCannons();
        layout.maximumAmmo = row.maximumAmmo;
        WeaponProjectile* weapon = gun(layout);
        ASSERT_NE(weapon, nullptr);
        ASSERT_EQ(weapon->getMarkers().size(), 1u);
        const MarkerProgram* markers = weapon->getMarkers().front();
        for (int volley = 0; volley < 3; ++volley)
        {
            EXPECT_EQ(fireOnce(weapon), row.launched[volley]) << "volley " << volley;
            EXPECT_EQ(weapon->getAmmunition(), row.ammunition[volley]) << "volley " << volley;
            // An unlimited weapon answers -1, which the cast to uint32_t below turns into
            // 4294967295. Every marker index is smaller, so all markers are expected on. With 0
            // rounds no index is smaller and all are expected off.
            const int ammunition = weapon->getAmmunition();
            if (ammunition == 1)
                EXPECT_EQ(markers->getKind(), 2); // the last shot blinks
            else
                for (size_t j = 0; j < markers->getStates().size(); ++j)
                    EXPECT_EQ(markers->getStates()[j],
                              j < static_cast<uint32_t>(ammunition) ? MarkerProgram::stateOn : MarkerProgram::stateOff)
                        << "marker " << j;
        }
        // Only the limited magazines end empty. Unlimited ammunition must not count as out,
        // although -1 is below zero.
        EXPECT_EQ(weapon->isOutOfAmmo(), row.maximumAmmo == 3 || row.maximumAmmo == 0);
    }
}

// Dispersion fixes the size of the turn: 1.0 gives 180 degrees and 0.1 gives 18. The axis is left
// unchecked.
TEST_F(WeaponProjectileTest, DispersionTurnsTheMuzzleByExactlyItsShareOfAHalfTurn)
{
    for (const float dispersion : {1.0f, 0.1f})
    {
        SCOPED_TRACE("Dispersion " + std::to_string(dispersion));
        WeaponLayout layout;
        layout.dispersion = dispersion;
        WeaponProjectile* weapon = gun(layout);
        ASSERT_NE(weapon, nullptr);
        // The undispersed orientation is the reference. Multiplying a drawn orientation by its
        // inverse leaves just the turn that dispersion added.
        const Ogre::Quaternion straight = weapon->getTurretMuzzleOrientation(0);
        // Repeated draws show that the angle is the same each time and not merely bounded by the
        // dispersion.
        for (int draw = 0; draw < 20; ++draw)
        {
            Ogre::Radian angle;
            Ogre::Vector3 axis;
            (weapon->getMuzzleOrientation(0) * straight.Inverse()).ToAngleAxis(angle, axis);
            EXPECT_NEAR(angle.valueDegrees(), 180.0f * dispersion, 0.05f);
        }
    }
}

TEST_F(WeaponProjectileTest, TheSoulLauncherSpendsTenSoulsAShotThenCuesOnceASecond)
{
    WeaponLayout layout;
    layout.projectileType = WeaponProjectile::soulProjectileType;
    WeaponProjectile* weapon = gun(layout, true, true);
    ASSERT_NE(weapon, nullptr);
    Element* owner = weapon->getOwnerElementOf();
    ASSERT_NE(owner->getPrompter(), nullptr);
    // The soul count is displayed through the side prompter, so it has to exist before the first
    // shot for its text to be checked.
    hud->createSecondPrompter("Koine", "Glow", HudManager::panelNode, Ogre::Vector3(-4.7f, 2.1f, 3.0f), 0.5f,
                              Ogre::ColourValue::White);
    ASSERT_NE(hud->getSidePrompter(), nullptr);
    // 25 souls pay for two shots, 25 to 15 to 5, and leave a remainder too small for a third.
    goals->CurrentSoulsCounter = 25;
    EXPECT_EQ(fireOnce(weapon), 1u);
    EXPECT_EQ(goals->CurrentSoulsCounter, 15);
    EXPECT_EQ(hud->getSidePrompter()->getShownText(), Ogre::UTFString(toGlyphNumeral(15)));
    EXPECT_EQ(fireOnce(weapon), 1u);
    EXPECT_EQ(goals->CurrentSoulsCounter, 5);
    // The event is raised once for each soul, not once for each shot: two shots of ten souls make
    // 20.
    EXPECT_EQ(std::count(goals->events.begin(), goals->events.end(), WeaponProjectile::soulSpentEvent), 20);

    // Five souls are not enough: the cue, at most once a second while the trigger stays pulled.
    EXPECT_EQ(fireOnce(weapon), 0u);
    const uint32_t cue = weapon->getCueTime();
    EXPECT_NE(cue, 0u);
    EXPECT_EQ(fireOnce(weapon), 0u);
    EXPECT_EQ(weapon->getCueTime(), cue);
    // The second failed attempt came 200 ms after the cue, too early for another. These 700 ms and
    // the 200 ms inside fireOnce() bring the next attempt to 1100 ms, past the one-second limit,
    // so the cue time must move on.
    advance(700);
    EXPECT_EQ(fireOnce(weapon), 0u);
    EXPECT_GT(weapon->getCueTime(), cue);
    EXPECT_EQ(goals->CurrentSoulsCounter, 5);
}

TEST_F(WeaponProjectileTest, LaunchSoundsFollowTheProjectileType)
{
    struct Row
    {
        int type;
        bool sounds;
        int soundId;
        float volume;
        float pitchSpread;
    };
    const Row rows[] = {
        {1, true, 45, 1.0f, 0.05f},  {2, true, 44, 0.7f, 0.0f},  {5, true, 44, 0.7f, 0.0f},
        {6, true, 43, 1.0f, 0.05f},  {8, true, 59, 1.0f, 0.05f}, {9, true, 46, 1.0f, 0.05f},
        {10, true, 42, 1.0f, 0.05f}, {12, true, 42, 1.0f, 0.05f}, {11, true, 49, 1.0f, 0.05f},
        {13, true, 48, 1.0f, 0.03f}, {14, false, 0, 0.0f, 0.0f}, {15, false, 0, 0.0f, 0.0f},
        {27, false, 0, 0.0f, 0.0f},  {23, true, 42, 1.0f, 0.075f}, {100, true, 53, 1.0f, 0.05f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE("ProjectileType " + std::to_string(row.type));
        WeaponProjectile::LaunchSound sound{};
        // The result tells whether the type has a launch sound. For a silent type the sound's
        // fields are not compared, so the zeros in those rows are mere fillers.
        ASSERT_EQ(WeaponProjectile::launchSoundOf(row.type, sound), row.sounds);
        if (!row.sounds)
            continue;
        EXPECT_EQ(sound.soundId, row.soundId);
        EXPECT_FLOAT_EQ(sound.volume, row.volume);
        EXPECT_FLOAT_EQ(sound.pitchSpread, row.pitchSpread);
    }
    // Being a missile is independent of having a launch sound: 6 has one and 14 is silent, yet
    // both count as missiles.
    for (int type : {6, 14, 102})
        EXPECT_TRUE(WeaponProjectile::isMissileType(type));
    EXPECT_FALSE(WeaponProjectile::isMissileType(1));
}

TEST_F(WeaponProjectileTest, ATypeWithoutAProjectileClassLaunchesNothingAndStaysUsable)
{
    WeaponLayout layout = twoCannons();
    // Type 0 has no projectile class, so each cannon's launch comes to nothing and the weapon must
    // carry on without a projectile to set a target on.
    layout.projectileType = 0;
    layout.maximumAmmo = 3;
    layout.hasLock = 1;
    WeaponProjectile* weapon = gun(layout);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(fireOnce(weapon), 0u);
    EXPECT_EQ(fireOnce(weapon), 0u);
    // Rounds are spent even though nothing appears: two volleys of two cannons use up the 3
    // rounds.
    EXPECT_EQ(weapon->getAmmunition(), 0);
    EXPECT_EQ(weapon->getFiringTurn(), 0);
}

TEST_F(WeaponProjectileTest, LockWeaponsHandTheirCannonsTargetsToTheProjectiles)
{
    WeaponLayout layout = twoCannons();
    layout.hasLock = 1;
    WeaponProjectile* weapon = gun(layout);
    ASSERT_NE(weapon, nullptr);
    UnitAI* enemy = placeEnemy(Ogre::Vector3(0.0f, 0.0f, 300.0f));
    ASSERT_NE(enemy, nullptr);
    // The lock is set before firing because the projectiles receive their target at launch. One
    // locked hull serves both cannons, so both projectiles must carry it.
    weapon->getOwnerElementOf()->asUnitHuman()->getTargetLock()->locked = {enemy->getMainHull()};
    // Asserting two launches keeps the loop below from passing on an empty pool.
    ASSERT_EQ(fireOnce(weapon), 2u);
    for (const auto& entry : projectiles->getPool().getActive())
    {
        const Projectile* projectile = entry.object->asProjectile();
        ASSERT_NE(projectile, nullptr);
        EXPECT_EQ(projectile->getTarget(), enemy->getMainHull());
        EXPECT_EQ(projectile->getWeapon(), weapon);
    }
}

TEST_F(WeaponProjectileTest, ChargeProgressNeedsAReloadAboveHalfASecond)
{
    struct Row
    {
        int type;
        int kind;
        float reload;
        bool shown;
    };
    // A progress of -1 means there is nothing to show. Type 14 answers to kind 0, but only with
    // the longer reload: 0.4 s hides it and 1 s shows it. Asked for kind 2 it shows nothing, while
    // type 15 does.
    const Row rows[] = {{14, 0, 0.4f, false}, {14, 0, 1.0f, true}, {14, 2, 1.0f, false},
                        {15, 2, 1.0f, true},  {27, 5, 1.0f, true}, {1, 0, 1.0f, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE("type " + std::to_string(row.type) + ", kind " + std::to_string(row.kind));
        WeaponLayout layout;
        layout.projectileType = row.type;
        layout.reload = row.reload;
        WeaponProjectile* weapon = gun(layout);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->getChargeProgress(row.kind) != -1.0f, row.shown);
    }
}

TEST_F(WeaponProjectileTest, TheAutoAimWeaponTurnsAtMostAQuarterTurnOffTheOwnersFacing)
{
    struct Row
    {
        Ogre::Vector3 enemy;
        float degreesOffFacing;
    };
    // The first enemy is straight behind, 180 degrees off, so the turn stops at the limit of 90.
    // The second is 45 degrees off, within the limit, and is aimed at directly.
    const Row rows[] = {{Ogre::Vector3(0.0f, 0.0f, -300.0f), 90.0f}, {Ogre::Vector3(300.0f, 0.0f, 300.0f), 45.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE("enemy at " + std::to_string(row.enemy.x) + ", " + std::to_string(row.enemy.z));
        WeaponLayout layout;
        layout.type = 1;
        // The 45 degree row expects more than this angle, so the turret angle must not be what
        // limits the aim.
        layout.turretAngle = 30.0f;
        WeaponProjectile* weapon = gun(layout);
        ASSERT_NE(dynamic_cast<WeaponProjectileAutoAim*>(weapon), nullptr);
        EXPECT_EQ(weapon->getType(), 1);
        ASSERT_NE(placeEnemy(row.enemy), nullptr);
        advance(10);
        weapon->step();
        const Ogre::Vector3 facing = weapon->getOwnerElementOf()->getFacingDirection();
        const Ogre::Vector3 pointing = weapon->getWorldOrientation() * Ogre::Vector3::UNIT_Z;
        EXPECT_NEAR(facing.angleBetween(pointing).valueDegrees(), row.degreesOffFacing, 0.5f);
        // At the 90 degree limit the dot product with an enemy straight behind is 0, hence the
        // small negative tolerance for rounding.
        EXPECT_GE(pointing.dotProduct(row.enemy.normalisedCopy()), -1e-4f); // toward the enemy's side
        // Without this the first row's enemy would still be there for the second row's weapon to
        // aim at.
        units->recycleUnits();
    }
}
}

namespace
{
// Fires each weapon group for one second, 100 steps of 10 ms, from a resting ship. Shots that
// collided with their own ship or pushed it would show up as velocity.
TEST_F(WeaponProjectileTest, TheShipsOwnShotsLeaveItWhereItFlies)
{
    const Ogre::Vector3 place(0.0f, 0.0f, 0.0f);
    const Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    for (int group : {0, 1, 3})
    {
        SCOPED_TRACE("group " + std::to_string(group));
        UnitHuman ship(human, unitFile("Ship.xml"), &place, &orientation);
        ship.enableSimulation(true);
        Weapon* weapon = firstWeapon(&ship, group);
        ASSERT_NE(weapon, nullptr);
        for (int step = 0; step < 100; ++step)
        {
            advance(10);
            weapon->triggerHeld();
            weapon->triggerSecondary();
            ship.update();
            projectiles->update();
            affectors->update();
        }
        // A group that never fired would also leave the ship at rest, so launches have to be
        // proven first.
        EXPECT_GT(activeProjectiles(), 0u);
        EXPECT_LT(ship.getAngularVelocity().length(), 0.05f);
        EXPECT_LT(ship.getLinearVelocity().length(), 1.0f);
        // Projectiles refer to the weapon that fired them, so they are recycled while this round's
        // ship still exists. It also lets the next group's count start from zero.
        projectiles->recycleAll();
        affectors->recycleAll();
    }
}
}

namespace
{
TEST_F(WeaponProjectileTest, EachLaunchRestartsTheRecoilOfTheMobileParts)
{
    WeaponLayout layout;
    layout.mobilityType = 0;
    layout.projectileType = 8;
    layout.reload = 0.05f;
    WeaponProjectile* weapon = gun(layout);
    ASSERT_NE(weapon, nullptr);
    ASSERT_EQ(weapon->getMobileObjects().size(), 1u);
    ModelObject* part = weapon->getMobileObjects().front();
    // Progress 1 means the recoil has finished, which is also the state before the first shot. A
    // launch sets it back to 0.
    EXPECT_FLOAT_EQ(weapon->getMobileProgress(), 1.0f);
    ASSERT_EQ(fireOnce(weapon), 1u);
    EXPECT_FLOAT_EQ(weapon->getMobileProgress(), 0.0f);
    struct Row
    {
        uint32_t milliseconds; // since the launch
        float z;               // of the part
    };
    // Back 2.5 units over the first tenth of 0.75 s, forward again over the rest.
    const Row rows[] = {{0, 0.0f}, {75, -2.5f}, {412, -1.25f}, {750, 0.0f}};
    // The rows give times since the launch, so the clock is advanced by the difference. At 412 ms
    // the part is 337 ms into the 675 ms return, about half way, which gives -2.5 x 0.5 = -1.25.
    uint32_t elapsed = 0;
    for (const Row& row : rows)
    {
        advance(row.milliseconds - elapsed);
        elapsed = row.milliseconds;
        weapon->animateMobileObjects();
        EXPECT_NEAR(part->getNodePosition().z, row.z, 0.02f) << row.milliseconds << " ms";
    }
    EXPECT_FLOAT_EQ(weapon->getMobileProgress(), 1.0f);
    // A later launch starts the recoil again.
    ASSERT_EQ(fireOnce(weapon), 1u);
    EXPECT_FLOAT_EQ(weapon->getMobileProgress(), 0.0f);
}

// Mended: the impact shot's muzzle flash was sized by the owner's hull scale, where it takes the
// owner's bounding radius x 1.4; and a "ProjectileType" that names no projectile was said without
// the unit file whose weapon names it.
TEST_F(WeaponProjectileTest, TheMuzzleFlashFitsTheOwnerAndAnUnknownTypeNamesItsUnitFile)
{
    WeaponLayout layout = twoCannons();
    layout.projectileType = 1;
    Unit* ship = makeArmed({layout});
    auto* weapon = dynamic_cast<WeaponProjectile*>(firstWeapon(ship));
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(fireOnce(weapon), 2u);
    const btCollisionShape* shape = ship->getMainHull()->getShape();
    ASSERT_NE(shape, nullptr);
    btVector3 centre;
    btScalar radius = 0.0f;
    shape->getBoundingSphere(centre, radius);
    // If the bounding radius and the hull scale were nearly equal, the flash size could not show
    // which of them was used.
    ASSERT_GT(std::fabs(radius - ship->getMainHull()->getMaxScale()), 0.01f) << "the two sizes tell apart";
    const Affector* flash = nullptr;
    // Two cannons fired, so more than one flash may be active. The last one found is enough, since
    // the expected size depends on the owner alone.
    for (const ElementPool::Entry& entry : affectors->getPool().getActive())
        if (entry.typeId == 6)
            flash = dynamic_cast<const Affector*>(entry.object);
    ASSERT_NE(flash, nullptr);
    EXPECT_NEAR(flash->getStartScale(), 1.4f * radius, 1e-4f);

    CapturedLog log;
    layout.projectileType = 4141;
    // The path is worked out before makeArmed() because the unit's file is numbered by how many
    // were built so far. Taken afterwards, it would name the next file.
    const std::string path = (folder / ("Armed" + std::to_string(built.size()) + ".xml")).string();
    auto* unknown = dynamic_cast<WeaponProjectile*>(firstWeapon(makeArmed({layout})));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(fireOnce(unknown), 0u);
    EXPECT_EQ(fireOnce(unknown), 0u);
    // Two attempts to fire must leave a single message, so a held trigger does not fill the log.
    EXPECT_EQ(log.count("File \"" + path + "\": Weapon: \"ProjectileType\" 4141 launches nothing"), 1) << log.text();
}
}
