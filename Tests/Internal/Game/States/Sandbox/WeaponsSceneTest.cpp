// The weapons show of the test levels: the flight ship's weapons firing by themselves at the
// drones, the launcher's reload, the drones' return and the extended weaponry switch.

#include "Game/Rules/ScoreManager.h"
#include "Game/States/Sandbox/FlightScene.h"
#include "Game/States/Sandbox/WeaponsScene.h"
#include "Game/Units/Core/UnitHuman.h"
#include "Game/Units/Core/UnitManager.h"
#include "Game/Units/Modules/ModuleWeaponryWeaponsHuman.h"
#include "Game/Units/Weapons/WeaponCompoundObject.h"
#include "Game/World/Fields/AffectorManager.h"
#include "Game/World/Projectiles/ProjectileManager.h"

#include "Internal/Game/World/ItemTestSupport.h"

namespace
{
// Runs the weapons scene on top of a flight scene in a world of shells and singleton managers,
// moving time forward by hand. The fixture adds the affector and projectile managers to the item
// world, and each test builds its FlightScene first, since the WeaponsScene is given a pointer to
// it. The tests then drive both scenes and both managers through step() and read ammunition, drone
// counts and ship motion afterwards. The score singleton's extendedWeaponry is shared state that
// the scene changes while it lives, so its value before and after the scene matters.
class WeaponsSceneTest : public ItemWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, as the score used below is set up by then.
        ItemWorldTest::SetUp();
        createShells<AffectorManager, ProjectileManager>();
        // Starting from 0 shows that the 2 expected in the first test is set by the scene.
        score->extendedWeaponry = 0;
    }
    void TearDown() override
    {
        // Both managers are emptied while the base fixture's world still stands.
        Singleton<ProjectileManager>::instance->clear();
        Singleton<AffectorManager>::instance->clear();
        ItemWorldTest::TearDown();
    }
    // Logic and frame passes of the shows and of the shots, 10 ms each; answers the most shots
    // in flight.
    size_t step(FlightScene& flight, WeaponsScene& weapons, int count)
    {
        ProjectileManager* projectiles = Singleton<ProjectileManager>::instance;
        AffectorManager* affectors = Singleton<AffectorManager>::instance;
        size_t most = 0;
        for (int pass = 0; pass < count; ++pass)
        {
            // The clock moves before the passes, so both scenes and managers see the same new
            // time; 200 passes make 2 seconds.
            advance(10);
            flight.fixedUpdate();
            weapons.fixedUpdate();
            projectiles->update();
            affectors->update();
            flight.update();
            weapons.update();
            projectiles->updateFrame();
            affectors->updateFrame();
            // The peak is kept, not the last count, because shots may have left the pool again by
            // the final pass.
            most = std::max(most, projectiles->getPool().getActive().size());
        }
        return most;
    }
    int livingDrones(FlightScene& flight) const
    {
        int count = 0;
        // Only pool 1 is searched. A drone still listed there counts only with life left and
        // without being marked destroyed, so one shot down drops out before the pool lets it go.
        for (const auto& entry : flight.getUnits()->getPools()[1].getActive())
            count += entry.typeId == FlightScene::droneType && entry.object->getLife() != 0.0f &&
                     !entry.object->isDestroyed();
        return count;
    }
};

TEST_F(WeaponsSceneTest, TheWeaponsFireByThemselvesAndTheShipStaysOnItsCourse)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    WeaponsScene weapons(&flight);
    EXPECT_EQ(score->extendedWeaponry, 2);
    UnitHuman* ship = flight.getShip();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(weapons.getWeaponry(), nullptr);
    auto* launcher = dynamic_cast<WeaponCompoundObject*>(weapons.weaponOf(1));
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->getAmmunition(), 8);
    // The ship's weapons are reset when it has materialised.
    for (int pass = 0; pass < 1000 && ship->isMaterialising(); ++pass)
        step(flight, weapons, 1);
    // The wait above gives up after 1000 passes, 10 seconds of game time, and a ship still
    // materialising then fails here instead of hanging the test.
    ASSERT_FALSE(ship->isMaterialising());
    weapons.toggleSelfFire();
    EXPECT_GT(step(flight, weapons, 200), 0u);
    // Two seconds of self-fire take four of the eight rounds.
    EXPECT_EQ(launcher->getAmmunition(), 4);
    Ogre::Vector3 start;
    ship->getPosition(start);
    float fastestTurn = 0.0f;
    for (int pass = 0; pass < 800; ++pass)
    {
        step(flight, weapons, 1);
        // The maximum over 8 seconds catches a short swing that the velocity at the end would no
        // longer show.
        fastestTurn = std::max(fastestTurn, ship->getAngularVelocity().length());
    }
    Ogre::Vector3 end;
    ship->getPosition(end);
    EXPECT_LT(fastestTurn, 0.2f);
    EXPECT_LT(start.distance(end), 20.0f);
}

TEST_F(WeaponsSceneTest, AnEmptyLauncherReloadsAndDestroyedDronesReturn)
{
    FlightScene flight(nullptr, nullptr, nullptr);
    WeaponsScene weapons(&flight);
    auto* launcher = dynamic_cast<WeaponCompoundObject*>(weapons.weaponOf(1));
    ASSERT_NE(launcher, nullptr);
    launcher->setAmmunition(0);
    ASSERT_NE(flight.destroyNearestDrone(), nullptr);
    // A tenth of a second is enough for the loss to show but too short for the drone's return.
    step(flight, weapons, 10);
    EXPECT_EQ(livingDrones(flight), WeaponsScene::droneCount - 1);
    // With the 10 passes before, 3.3 seconds have gone by, within which both the reload to 8 and
    // the drone's return must happen.
    step(flight, weapons, 320);
    EXPECT_EQ(launcher->getAmmunition(), 8);
    EXPECT_EQ(livingDrones(flight), WeaponsScene::droneCount);
}

TEST_F(WeaponsSceneTest, TheExtendedWeaponrySwitchesAndComesBackAfterwards)
{
    // A value other than the scene's own 2 and 0, so the last check can tell a restored setting
    // from a leftover one.
    score->extendedWeaponry = 7;
    {
        FlightScene flight(nullptr, nullptr, nullptr);
        WeaponsScene weapons(&flight);
        EXPECT_EQ(ModuleWeaponryWeaponsHuman::highestFreeGroup(), 4);
        weapons.toggleExtension();
        EXPECT_EQ(score->extendedWeaponry, 0);
        EXPECT_EQ(ModuleWeaponryWeaponsHuman::highestFreeGroup(), 1);
        weapons.toggleExtension();
        EXPECT_EQ(score->extendedWeaponry, 2);
    }
    // Checked outside the block, because the old value is back only once the scenes are destroyed.
    EXPECT_EQ(score->extendedWeaponry, 7);
}
}
