// The melee weapon: the eased sweep of the blade and its alpha, the hit rays spaced by the
// blade's length over any angle a step covers, the push that spares the players' ships, one hit
// effect per game millisecond, the range meshes of the players' ships, the trail, and blades of
// negative length that used to never finish their sweep.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Weapons/WeaponProjectileLoadedMelee.h"
#include "Game/World/Projectiles/Projectile.h"
#include "GameEngine/Scene/ModelObject.h"

#include <cmath>

namespace
{
struct SwingData
{
    float angle = 90.0f;
    float time = 0.5f;
    Ogre::Vector3 bladeScale = Ogre::Vector3(1.0f, 1.0f, 10.0f);
};

// Counts the hit effects the blades ask for.
class HitEffectCounter : public ProjectileEffects
{
public:
    Affector* createAffector(const AffectorRequest&) override
    {
        ++affectors;
        return nullptr;
    }
    DebrisPiece* spawnPiece(const DebrisRequest&) override { return nullptr; }
    int affectors = 0;
};

class WeaponProjectileLoadedMeleeTest : public BeamWeaponTest
{
protected:
    void TearDown() override
    {
        Projectile::effects = nullptr;
        BeamWeaponTest::TearDown();
    }
    // A blade weapon that swings on the pull (no load time), its cannon 2 units ahead of the
    // weapon, on the ship or on owner.
    WeaponProjectileLoadedMelee* makeBlade(const SwingData& swing, Element* owner = nullptr)
    {
        std::ostringstream blocks;
        blocks << "<WeaponCompoundObjectData MaximumAmmo=\"-1\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" "
                  "ProjectileScaleTime=\"0\" "
               << beamVector("ProjectileInitialScale", swing.bladeScale) << " "
               << beamVector("ProjectileFinalScale", swing.bladeScale) << " />"
               << "<WeaponProjectileData ProjectilePower=\"200\" ProjectileType=\"16\" />"
               << "<WeaponProjectileLoadedData ProjectileLoadedType=\"17\" ProjectileLoadTime=\"0\" "
                  "ProjectileUnloadTime=\"0.2\" ProjectileMaximumTimeLoaded=\"-1\" MaximumRollingRadiansPerSecond=\"0\" "
               << beamVector("ProjectileLoadInitialScale", Ogre::Vector3(1.0f)) << " "
               << beamVector("ProjectileLoadFinalScale", Ogre::Vector3(1.0f, 1.0f, 3.0f)) << " />"
               << "<WeaponProjectileLoadedMeleeData SwingTime=\"" << swing.time << "\" SwingAngle=\"" << swing.angle
               << "\" />";
        return makeWeapon<WeaponProjectileLoadedMelee>(beamWeaponXml(8, {BeamCannon{}}, blocks.str(), 2, 0.0f),
                                                       owner);
    }
    // Pulls the trigger: the weapon fires at once and the swing begins.
    Projectile* swing(WeaponProjectileLoadedMelee& weapon)
    {
        advance(10);
        weapon.triggerPrimary();
        weapon.triggerHeld();
        return weapon.getSwungProjectile(0);
    }
    // The blade's angle about the muzzle's up axis, in degrees.
    static float bladeDegrees(WeaponProjectileLoadedMelee& weapon, Projectile& blade)
    {
        Ogre::Quaternion orientation;
        blade.getOrientation(orientation);
        const Ogre::Vector3 local =
            weapon.getTurretMuzzleOrientation(0).Inverse() * (orientation * Ogre::Vector3::UNIT_Z);
        return std::atan2(local.x, local.z) * 180.0f / 3.1415927f;
    }
};

TEST_F(WeaponProjectileLoadedMeleeTest, TheBladeSweepsEasedFromMinusToPlusHalfTheSwingAngle)
{
    EXPECT_FLOAT_EQ(WeaponProjectileLoadedMelee::easedProgress(0.5f), 0.75f);
    EXPECT_NEAR(WeaponProjectileLoadedMelee::swingDegrees(90.0f, 0.75f), 44.648f, 1e-3f);

    WeaponProjectileLoadedMelee* weapon = makeBlade(SwingData{});
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->getType(), 8);
    Projectile* blade = swing(*weapon);
    ASSERT_NE(blade, nullptr);
    EXPECT_TRUE(weapon->isEngaged());
    EXPECT_NEAR(weapon->getSweepAngle(), -45.0f * 3.1415927f / 180.0f, 1e-5f);
    steps(*weapon, 25);
    EXPECT_NEAR(weapon->getSwingProgress(), 0.75f, 1e-4f);
    EXPECT_NEAR(bladeDegrees(*weapon, *blade), 44.6f, 0.1f);
    steps(*weapon, 25);
    EXPECT_FALSE(weapon->isEngaged()) << "the swing ends at progress 1";
    EXPECT_EQ(weapon->getSwungProjectile(0), nullptr);
    EXPECT_TRUE(blade->isDestroyed());
}

TEST_F(WeaponProjectileLoadedMeleeTest, TheBladeIsOpaqueBetweenATenthAndFourTenthsAndFadesOutToTheEnd)
{
    const std::pair<float, float> rows[] = {{0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.25f, 1.0f},
                                            {0.4f, 1.0f}, {0.7f, 0.5f},  {1.0f, 0.0f}};
    for (const auto& [progress, alpha] : rows)
        EXPECT_NEAR(WeaponProjectileLoadedMelee::bladeAlpha(progress), alpha, 1e-5f) << "progress " << progress;
}

// A blade 10 long tests a ray every atan(0.1) rad; a swing that covers its whole angle in one
// step tests every angle between, so a target straight ahead is cut.
TEST_F(WeaponProjectileLoadedMeleeTest, OneBigStepTestsEveryIntermediateAngle)
{
    SwingData data;
    data.time = 0.01f;
    WeaponProjectileLoadedMelee* weapon = makeBlade(data);
    Unit* target = placeTarget(Ogre::Vector3(0.0f, 0.0f, 8.0f));
    const float life = target->getLife();
    Projectile* blade = swing(*weapon);
    ASSERT_NE(blade, nullptr);
    ASSERT_FLOAT_EQ(blade->getScale().z, 10.0f);
    EXPECT_NEAR(weapon->getSweepStep(), std::atan(0.1f), 1e-6f);
    EXPECT_NEAR(weapon->getSweepStep(), 0.0997f, 1e-4f);
    steps(*weapon, 1);
    // From -pi/4 to +pi/4 in steps of atan(0.1).
    EXPECT_EQ(weapon->getRaysTested(), 16);
    EXPECT_LT(target->getLife(), life);
}

TEST_F(WeaponProjectileLoadedMeleeTest, ThePlayersShipsAreCutButNeverPushed)
{
    SwingData data;
    data.time = 0.01f;
    for (const bool humanTarget : {false, true})
    {
        SCOPED_TRACE(humanTarget ? "a ship of a player" : "an AI unit");
        WeaponProjectileLoadedMelee* weapon = makeBlade(data);
        Unit* target = placeTarget(Ogre::Vector3(0.0f, 0.0f, 8.0f), humanTarget);
        const float life = target->getLife();
        swing(*weapon);
        steps(*weapon, 1);
        EXPECT_LT(target->getLife(), life);
        EXPECT_EQ(target->getLinearVelocity().isZeroLength(), humanTarget);
        target->setPosition(Ogre::Vector3(0.0f, 500.0f, 0.0f));
    }
}

TEST_F(WeaponProjectileLoadedMeleeTest, HitsInOneGameMillisecondShowOneEffectAndAllDamage)
{
    HitEffectCounter counter;
    Projectile::effects = &counter;
    SwingData data;
    data.time = 0.01f;
    WeaponProjectileLoadedMelee* weapon = makeBlade(data);
    Unit* left = placeTarget(Ogre::Vector3(-3.0f, 0.0f, 7.0f));
    Unit* right = placeTarget(Ogre::Vector3(3.0f, 0.0f, 7.0f));
    const float leftLife = left->getLife();
    const float rightLife = right->getLife();
    swing(*weapon);
    counter.affectors = 0;
    steps(*weapon, 1);
    EXPECT_LT(left->getLife(), leftLife);
    EXPECT_LT(right->getLife(), rightLife);
    EXPECT_EQ(counter.affectors, 1);
    EXPECT_EQ(weapon->getLastHitEffect(), clock->gameMs);
}

TEST_F(WeaponProjectileLoadedMeleeTest, OnlyThePlayersShipsShowRangeMeshesAndTheyHideWhileSwinging)
{
    WeaponProjectileLoadedMelee* weapon = makeBlade(SwingData{});
    ASSERT_EQ(weapon->getRangeMeshes().size(), 1u);
    ModelObject& range = *weapon->getRangeMeshes().front();
    EXPECT_FLOAT_EQ(range.getAlpha(), 0.4f);
    EXPECT_FLOAT_EQ(range.getLocalScale().z, 3.0f) << "the largest component of the final load scale";
    swing(*weapon);
    steps(*weapon, 1);
    EXPECT_FLOAT_EQ(range.getAlpha(), 0.0f);
    // The trail: 20 points, thin at the ends, dark at the tail.
    ASSERT_EQ(weapon->getTrailPoints(0).size(), 20u);
    EXPECT_FLOAT_EQ(weapon->getTrailPoints(0)[0].width, 0.0f);
    EXPECT_FLOAT_EQ(weapon->getTrailPoints(0)[10].width, 10.0f * 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(weapon->getTrailPoints(0)[0].colour.a, 0.0f);
    steps(*weapon, 50);
    EXPECT_FALSE(weapon->isEngaged());
    EXPECT_EQ(weapon->getTrailChains()[0], -1) << "the trail went back with the swing";
    for (int frame = 0; frame < 30; ++frame)
        weapon->frameStep();
    EXPECT_FLOAT_EQ(range.getAlpha(), 0.2f);

    Unit* drone = placeTarget(Ogre::Vector3(0.0f, 50.0f, 0.0f));
    EXPECT_TRUE(makeBlade(SwingData{}, drone)->getRangeMeshes().empty());
}

// Mended: the sweep ran "while the sweep angle <= the blade's angle" in steps of
// atan(1 / Z scale), so a blade of negative Z scale stepped backwards for ever. A step that is
// not above 0 tests one ray at the blade's angle, and the swing ends as any other. Such a blade
// reaches back over its own ship: mended too, the wielder is never cut by its own swing (the cut
// damaged the weapon itself, which ended the swing).
TEST_F(WeaponProjectileLoadedMeleeTest, ABladeOfNegativeLengthTestsOneRayAStepAndEnds)
{
    EXPECT_LT(WeaponProjectileLoadedMelee::sweepStepFor(-10.0f), 0.0f);
    SwingData data;
    data.bladeScale = Ogre::Vector3(1.0f, 1.0f, -10.0f);
    WeaponProjectileLoadedMelee* weapon = makeBlade(data);
    Projectile* blade = swing(*weapon);
    ASSERT_NE(blade, nullptr);
    ASSERT_LT(weapon->getSweepStep(), 0.0f);
    const float shipLife = ship->getLife();
    steps(*weapon, 10);
    EXPECT_EQ(weapon->getRaysTested(), 10);
    EXPECT_FLOAT_EQ(ship->getLife(), shipLife);
    steps(*weapon, 40);
    EXPECT_FALSE(weapon->isEngaged());
}

// Mended: the progress divided the seconds since the swing began by SwingTime, so a swing time
// of 0 gave 0 / 0 in the first step, a NaN progress that never reached 1, and a blade that
// swung for ever. A swing time of 0 or less swings at once.
TEST_F(WeaponProjectileLoadedMeleeTest, ASwingTimeOfZeroOrLessSwingsAtOnce)
{
    for (const float time : {0.0f, -1.0f})
    {
        SCOPED_TRACE("SwingTime " + std::to_string(time));
        SwingData data;
        data.time = time;
        WeaponProjectileLoadedMelee* weapon = makeBlade(data);
        ASSERT_NE(swing(*weapon), nullptr);
        weapon->step();
        EXPECT_FALSE(weapon->isEngaged());
        EXPECT_EQ(weapon->getSwungProjectile(0), nullptr);
        EXPECT_EQ(weapon->getRaysTested(), 16);
    }
}

// Mended: the swung blade was a raw pointer that the weapon moved every step without asking
// whether the projectile manager had taken it back. A blade the manager recycles and launches
// again for another is forgotten and left where it flies.
TEST_F(WeaponProjectileLoadedMeleeTest, ABladeTheManagerTakesBackIsForgottenAndLeftAlone)
{
    WeaponProjectileLoadedMelee* weapon = makeBlade(SwingData{});
    Projectile* blade = swing(*weapon);
    ASSERT_NE(blade, nullptr);
    steps(*weapon, 5);
    projectiles->recycleAll();
    const Ogre::Vector3 elsewhere(300.0f, 0.0f, 0.0f);
    Projectile* reused = projectiles->createProjectile(ship.get(), 16, elsewhere, Ogre::Quaternion::IDENTITY, 10.0f,
                                                       Ogre::ColourValue::White);
    ASSERT_EQ(reused, blade);
    steps(*weapon, 5);
    EXPECT_EQ(weapon->getSwungProjectile(0), nullptr);
    Ogre::Vector3 position;
    reused->getPosition(position);
    EXPECT_TRUE(position.positionEquals(elsewhere, 1e-3f)) << "not swung at the muzzle";
    steps(*weapon, 50);
    EXPECT_FALSE(weapon->isEngaged());
    EXPECT_FALSE(reused->isDestroyed()) << "the end of the swing does not vanish another's shot";
}
}
