// The loaded gun on the fake clock: firing on the pull with no load time, an early release that
// unloads, loading resumed from the level reached, endless loads, the release forced after the
// maximum loaded time, the spin growing with the square of the level, and the unload and load
// times that would have put NaN scales on the held projectiles.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Weapons/WeaponProjectileLoaded.h"
#include "Game/World/Projectiles/Projectile.h"
#include "GameEngine/Scene/ModelObject.h"

#include <cmath>

namespace
{
struct LoadTimes
{
    std::string load = "2";
    std::string unload = "1";
    std::string maximumLoaded = "-1";
    float roll = 8.0f;
};

class WeaponProjectileLoadedTest : public BeamWeaponTest
{
protected:
    // A loaded gun of one cannon holding white-hole loads and firing impact shots (reload 0,
    // pulled by the press entries).
    WeaponProjectileLoaded* makeLoadedGun(const LoadTimes& times, int projectileType = 1, int mobilityType = -1,
                                          Element* owner = nullptr)
    {
        std::ostringstream blocks;
        blocks << "<WeaponCompoundObjectData MaximumAmmo=\"-1\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" />"
               << "<WeaponProjectileData ProjectilePower=\"10\" ProjectileType=\"" << projectileType << "\" />"
               << "<WeaponProjectileLoadedData ProjectileLoadedType=\"7\" ProjectileLoadTime=\"" << times.load
               << "\" ProjectileUnloadTime=\"" << times.unload << "\" ProjectileMaximumTimeLoaded=\""
               << times.maximumLoaded << "\" MaximumRollingRadiansPerSecond=\"" << times.roll << "\" "
               << beamVector("ProjectileLoadInitialScale", Ogre::Vector3(0.5f)) << " "
               << beamVector("ProjectileLoadFinalScale", Ogre::Vector3(2.5f)) << " />";
        std::string mobiles;
        if (mobilityType != -1)
            mobiles = "<MobileObjects Number=\"1\" MobilityType=\"" + std::to_string(mobilityType) +
                      "\"><MobileObject ModelFileName=\"cannon0.mesh\" LocalPositionX=\"0\" LocalPositionY=\"0.2\" "
                      "LocalPositionZ=\"0\" /></MobileObjects>";
        return makeWeapon<WeaponProjectileLoaded>(beamWeaponXml(3, {BeamCannon{}}, blocks.str(), 2, 0.0f, mobiles),
                                                  owner);
    }
    static void pull(Weapon& weapon) { weapon.triggerPrimary(); }
    static void letGo(Weapon& weapon) { weapon.triggerHeld(); }
    // Steps of 10 ms with the trigger pulled in each (the press entry, as while a key is held).
    void holdFor(WeaponProjectileLoaded& weapon, int count)
    {
        for (int index = 0; index < count; ++index)
        {
            advance(10);
            pull(weapon);
            weapon.step();
        }
    }
    size_t flying() const { return projectiles->getPool().getActive().size(); }
};

TEST_F(WeaponProjectileLoadedTest, WithoutLoadTimeAPullFiresAtOnceAndHoldsNothing)
{
    LoadTimes times;
    times.load = "0";
    WeaponProjectileLoaded* gun = makeLoadedGun(times);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->getType(), 3);
    advance(10);
    const size_t before = flying();
    pull(*gun);
    EXPECT_EQ(flying(), before + 1);
    EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::idle);
    EXPECT_FALSE(gun->isEngaged());
}

TEST_F(WeaponProjectileLoadedTest, AnEarlyReleaseUnloadsAndAPullResumesFromTheLevelReached)
{
    WeaponProjectileLoaded* gun = makeLoadedGun(LoadTimes{});
    ASSERT_NE(gun, nullptr);
    advance(10);
    const size_t before = flying();
    pull(*gun);
    ASSERT_EQ(gun->getLoadState(), WeaponProjectileLoaded::loading);
    Projectile* held = gun->getHeldProjectile(0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(flying(), before + 1) << "the load is a projectile of its own";

    holdFor(*gun, 100);
    EXPECT_NEAR(gun->getLevel(), 0.5f, 0.006f);
    EXPECT_NEAR(held->getLoadLevel(), gun->getLevel(), 1e-6f);
    // Half way from the initial scale 0.5 to the final 2.5.
    EXPECT_NEAR(held->getScale().x, 1.5f, 0.02f);

    letGo(*gun);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::unloading);
    EXPECT_EQ(flying(), before + 1) << "an early release fires nothing";
    steps(*gun, 25);
    EXPECT_NEAR(gun->getLevel(), 0.25f, 0.006f);

    pull(*gun);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::loading);
    EXPECT_EQ(gun->getHeldProjectile(0), held) << "the load in hand is kept";
    holdFor(*gun, 20);
    EXPECT_NEAR(gun->getLevel(), 0.35f, 0.006f) << "loading resumes from the level reached";

    letGo(*gun);
    steps(*gun, 36);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::idle);
    EXPECT_FLOAT_EQ(gun->getLevel(), 0.0f);
    EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
    EXPECT_TRUE(held->isDestroyed());
}

TEST_F(WeaponProjectileLoadedTest, AFullLoadFiresOnReleaseAndTheLoadVanishes)
{
    WeaponProjectileLoaded* gun = makeLoadedGun(LoadTimes{});
    advance(10);
    pull(*gun);
    Projectile* held = gun->getHeldProjectile(0);
    holdFor(*gun, 201);
    EXPECT_FLOAT_EQ(gun->getLevel(), 1.0f);
    holdFor(*gun, 1);
    ASSERT_EQ(gun->getLoadState(), WeaponProjectileLoaded::loaded);
    const size_t before = flying();
    letGo(*gun);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::idle);
    EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isDestroyed());
    EXPECT_GE(flying(), before) << "the shot flies";
    EXPECT_GT(gun->getLastShotTime(), 0u);
}

// Load times below 0 all load without end: the level counts seconds up to 1, the load never
// counts as full, and a release unloads.
TEST_F(WeaponProjectileLoadedTest, AnEndlessLoadCountsSecondsAndAReleaseUnloads)
{
    for (const char* load : {"-1", "-3"})
    {
        SCOPED_TRACE(std::string("ProjectileLoadTime ") + load);
        LoadTimes times;
        times.load = load;
        WeaponProjectileLoaded* gun = makeLoadedGun(times);
        advance(10);
        pull(*gun);
        holdFor(*gun, 50);
        EXPECT_NEAR(gun->getLevel(), 0.5f, 0.006f);
        holdFor(*gun, 100);
        EXPECT_FLOAT_EQ(gun->getLevel(), 1.0f);
        EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::loading);
        const uint32_t shots = gun->getLastShotTime();
        letGo(*gun);
        EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::unloading);
        EXPECT_EQ(gun->getLastShotTime(), shots) << "nothing fired";
        steps(*gun, 101);
        EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::idle);
    }
}

TEST_F(WeaponProjectileLoadedTest, AFullLoadHeldPastItsMaximumTimeFiresByItself)
{
    LoadTimes times;
    times.load = "1";
    times.maximumLoaded = "0.5";
    WeaponProjectileLoaded* gun = makeLoadedGun(times);
    advance(10);
    pull(*gun);
    const uint32_t loadStart = clock->gameMs;
    holdFor(*gun, 149);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::loaded);
    EXPECT_EQ(gun->getLastShotTime(), 0u) << "not at 1.5 s yet";
    Projectile* held = gun->getHeldProjectile(0);
    holdFor(*gun, 1);
    EXPECT_EQ(gun->getLastShotTime(), loadStart + 1500);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isDestroyed()) << "the full load went with the shot";
    // Mended: the release cleared the flag in the same call, so a trigger held on loaded again at
    // once. No new load starts until the trigger is let go (no reload time here).
    EXPECT_TRUE(gun->isForcedRelease());
    holdFor(*gun, 5);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::idle);
    EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
    letGo(*gun);
    EXPECT_FALSE(gun->isForcedRelease());
    holdFor(*gun, 1);
    EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::loading);

    // The computer's weaponry never lets go of a reloading weapon: its gun loads again when ready.
    WeaponProjectileLoaded* computers = makeLoadedGun(times, 1, -1, placeTarget(Ogre::Vector3(0.0f, 50.0f, 0.0f)));
    advance(10);
    pull(*computers);
    holdFor(*computers, 150);
    EXPECT_FALSE(computers->isForcedRelease());
    holdFor(*computers, 1);
    EXPECT_EQ(computers->getLoadState(), WeaponProjectileLoaded::loading);
}

TEST_F(WeaponProjectileLoadedTest, TheLoadSpinsWithTheSquareOfItsLevel)
{
    WeaponProjectileLoaded* gun = makeLoadedGun(LoadTimes{});
    EXPECT_FLOAT_EQ(gun->spinAt(0.5f), 2.0f) << "a quarter of 8 rad/s";
    advance(10);
    pull(*gun);
    holdFor(*gun, 100);
    ASSERT_NEAR(gun->getLevel(), 0.5f, 0.006f);
    const float level = gun->getLevel();
    const float before = gun->getRollAngle();
    clock->renderStepSeconds = 0.1f;
    clock->timeScale = 0.5f;
    gun->frameStep();
    EXPECT_NEAR(gun->getRollAngle() - before, level * level * 8.0f * 0.05f, 1e-5f);
    // The held load turns about its own axis by the roll angle.
    Ogre::Quaternion orientation;
    gun->getHeldProjectile(0)->getOrientation(orientation);
    const Ogre::Vector3 side = orientation * Ogre::Vector3::UNIT_X;
    const Ogre::Vector3 rest = gun->getHeldOrientation(0) * Ogre::Vector3::UNIT_X;
    EXPECT_NEAR(std::acos(std::clamp(side.dotProduct(rest), -1.0f, 1.0f)), std::fmod(gun->getRollAngle(), 6.2831853f),
                1e-3f);
}

// MobilityType 6: the mobile parts grow with the load to 9.1 times their size at 0.9, where one
// charge effect (affector 3) starts.
TEST_F(WeaponProjectileLoadedTest, TheLoaderGrowsWithTheLoadAndFlashesOnceAtNineTenths)
{
    WeaponProjectileLoaded* gun = makeLoadedGun(LoadTimes{}, 1, 6);
    ASSERT_EQ(gun->getMobileObjects().size(), 1u);
    ModelObject& ring = *gun->getMobileObjects().front();
    const float rest = ring.getLocalScale().x;
    const auto effects = [this] {
        size_t count = 0;
        for (const auto& entry : affectorManager->getPool().getActive())
            count += entry.typeId == 3 ? 1u : 0u;
        return count;
    };
    advance(10);
    pull(*gun);
    holdFor(*gun, 100);
    gun->animateMobileObjects();
    EXPECT_NEAR(ring.getLocalScale().x, rest * (9.0f * gun->getLevel() + 1.0f), 1e-3f);
    EXPECT_EQ(effects(), 0u);
    holdFor(*gun, 90);
    gun->animateMobileObjects();
    EXPECT_NEAR(ring.getLocalScale().x, rest * 9.1f, 1e-3f) << "the growth stops at 0.9";
    EXPECT_EQ(effects(), 1u);
    holdFor(*gun, 5);
    gun->animateMobileObjects();
    EXPECT_EQ(effects(), 1u) << "once per load";
}

// Mended: the unload divided by ProjectileUnloadTime, so an unload time of 0 gave 0 / 0 in the
// step of the release and a NaN scale reached the held projectiles. An unload time of 0 or less
// now empties the load at once; a "nan" in the file leaves the time as it was.
TEST_F(WeaponProjectileLoadedTest, AnUnloadTimeOfZeroOrLessEmptiesTheLoadAtOnce)
{
    for (const char* unload : {"0", "-2", "nan"})
    {
        SCOPED_TRACE(std::string("ProjectileUnloadTime ") + unload);
        LoadTimes times;
        times.unload = unload;
        WeaponProjectileLoaded* gun = makeLoadedGun(times);
        advance(10);
        pull(*gun);
        Projectile* held = gun->getHeldProjectile(0);
        ASSERT_NE(held, nullptr);
        holdFor(*gun, 30);
        letGo(*gun);
        gun->step();
        EXPECT_FALSE(std::isnan(gun->getHeldScale().x));
        EXPECT_FALSE(std::isnan(held->getScale().x));
        EXPECT_EQ(gun->getLoadState(), WeaponProjectileLoaded::idle);
        EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
        EXPECT_FALSE(std::isnan(gun->getProjectileUnloadTime()));
    }
}

TEST_F(WeaponProjectileLoadedTest, TheWriterWritesWhatTheReaderReads)
{
    LoadTimes times;
    times.load = "1.5";
    times.unload = "0.5";
    times.maximumLoaded = "2";
    WeaponProjectileLoaded* gun = makeLoadedGun(times, 5);
    XmlElement written("Weapon");
    gun->saveWeaponData(&written);
    XmlElement* data = written.firstChildElement("WeaponProjectileLoadedData");
    ASSERT_NE(data, nullptr);
    WeaponProjectileLoaded copy(&written, ship.get());
    EXPECT_EQ(copy.getProjectileLoadedType(), 7);
    EXPECT_FLOAT_EQ(copy.getProjectileLoadTime(), 1.5f);
    EXPECT_FLOAT_EQ(copy.getProjectileUnloadTime(), 0.5f);
    EXPECT_FLOAT_EQ(copy.getProjectileMaximumTimeLoaded(), 2.0f);
    EXPECT_FLOAT_EQ(copy.getMaximumRollingRadiansPerSecond(), 8.0f);
    EXPECT_EQ(copy.getLoadInitialScale(), Ogre::Vector3(0.5f));
    EXPECT_EQ(copy.getLoadFinalScale(), Ogre::Vector3(2.5f));
    EXPECT_EQ(copy.getProjectileType(), 5);
}

// Mended: the gun kept raw pointers to its held loads and moved, re-attached and vanished them
// without asking whether the projectile manager had taken them back. A load the manager recycles
// (and hands to another shooter) is forgotten, never moved again; one the manager deletes is
// never touched.
TEST_F(WeaponProjectileLoadedTest, AHeldLoadTheManagerTakesBackIsForgottenAndLeftAlone)
{
    WeaponProjectileLoaded* gun = makeLoadedGun(LoadTimes{});
    advance(10);
    pull(*gun);
    holdFor(*gun, 10);
    Projectile* held = gun->getHeldProjectile(0);
    ASSERT_NE(held, nullptr);

    projectiles->recycleAll();
    const Ogre::Vector3 elsewhere(300.0f, 0.0f, 0.0f);
    Projectile* reused = projectiles->createProjectile(ship.get(), 7, elsewhere, Ogre::Quaternion::IDENTITY, 10.0f,
                                                       Ogre::ColourValue::White);
    ASSERT_EQ(reused, held) << "the pool hands the same projectile out again";
    const Ogre::Vector3 scale = reused->getScale();
    holdFor(*gun, 20);
    EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
    Ogre::Vector3 position;
    reused->getPosition(position);
    EXPECT_TRUE(position.positionEquals(elsewhere, 1e-3f)) << "not moved to the muzzle";
    EXPECT_EQ(reused->getScale(), scale) << "not grown with the load";
    EXPECT_FALSE(reused->isDestroyed());
    letGo(*gun);
    steps(*gun, 60);
    EXPECT_FALSE(reused->isDestroyed()) << "the unload does not vanish another's shot";

    // A load whose projectile the manager deletes: the gun steps, unloads and ends without it.
    advance(10);
    pull(*gun);
    ASSERT_NE(gun->getHeldProjectile(0), nullptr);
    projectiles->clear();
    holdFor(*gun, 5);
    EXPECT_EQ(gun->getHeldProjectile(0), nullptr);
    letGo(*gun);
    steps(*gun, 60);
}
}
