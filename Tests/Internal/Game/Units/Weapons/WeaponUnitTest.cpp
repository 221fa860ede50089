// The unit-launching weapon: souls spent one a unit across the cannons of a volley, the owner of
// the launched units, the launch run a launched AI unit is sent on, units that are not AI
// units left alone, and launches that build nothing (no unit of the type, no adversary) that
// keep the souls and crash nothing.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Core/UnitAgent.h"
#include "Game/Units/Modules/ModuleMovement.h"
#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/WeaponUnit.h"

#include <algorithm>

namespace
{
class WeaponUnitTest : public BeamWeaponTest
{
protected:
    void SetUp() override
    {
        BeamWeaponTest::SetUp();
        advance(1000); // the reload time has passed
    }
    WeaponUnit* makeLauncher(int unitType, float distance, int maximumAmmo = -1, int cannons = 2,
                             Element* owner = nullptr)
    {
        std::ostringstream blocks;
        blocks << "<WeaponCompoundObjectData MaximumAmmo=\"" << maximumAmmo
               << "\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" />"
               << "<WeaponUnitData UnitType=\"" << unitType << "\" DistanceToTravel=\"" << distance
               << "\" DamageOnImpact=\"50\" />";
        std::vector<BeamCannon> muzzles;
        for (int index = 0; index < cannons; ++index)
            muzzles.push_back({0, 0, Ogre::Vector3(3.0f * static_cast<float>(index), 0.0f, 4.0f), Ogre::Vector3::UNIT_Z});
        return makeWeapon<WeaponUnit>(beamWeaponXml(7, muzzles, blocks.str(), 3, 0.5f), owner);
    }
    // One volley: a pull on a ready weapon.
    void volley(WeaponUnit& launcher)
    {
        advance(600);
        launcher.triggerSecondary();
        launcher.triggerHeld();
    }
    size_t active(int pool) const { return units->getPools()[static_cast<size_t>(pool)].getActive().size(); }
    UnitAI* newest(int pool) const
    {
        const auto& list = units->getPools()[static_cast<size_t>(pool)].getActive();
        return list.empty() ? nullptr : dynamic_cast<UnitAI*>(list.back().object);
    }
    int soulEvents() const { return static_cast<int>(std::count(goals->events.begin(), goals->events.end(), 2005)); }
};

TEST_F(WeaponUnitTest, SoulsAreSpentOneAUnitAndAHumansGoToTheAdversary)
{
    WeaponUnit* launcher = makeLauncher(9, 300.0f);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->getType(), 7);
    goals->CurrentSoulsCounter = 3;
    goals->events.clear();
    volley(*launcher);
    EXPECT_EQ(goals->CurrentSoulsCounter, 1);
    EXPECT_EQ(soulEvents(), 2);
    EXPECT_EQ(active(1), 2u) << "the adversary's";
    EXPECT_EQ(active(0), 0u);
    // One soul left: only the first cannon launches.
    volley(*launcher);
    EXPECT_EQ(goals->CurrentSoulsCounter, 0);
    EXPECT_EQ(soulEvents(), 3);
    EXPECT_EQ(active(1), 3u);
    // None left: nothing.
    EXPECT_TRUE(launcher->isOutOfAmmo());
    volley(*launcher);
    EXPECT_EQ(active(1), 3u);
    EXPECT_EQ(soulEvents(), 3);

    // An AI player's launcher keeps its souls for itself.
    Player* computer = new TestPlayer(0, 0, 1);
    players->getPool().add(computer, 0);
    const Ogre::Vector3 where(0.0f, 0.0f, -200.0f);
    const Ogre::Quaternion identity = Ogre::Quaternion::IDENTITY;
    targets.push_back(std::make_unique<UnitAI>(computer, write("Carrier.xml", beamUnitXml(100.0f)), &where, &identity, 13));
    WeaponUnit* computerLauncher = makeLauncher(9, 300.0f, -1, 1, targets.back().get());
    goals->CurrentSoulsCounter = 1;
    volley(*computerLauncher);
    ASSERT_EQ(active(0), 1u);
    EXPECT_EQ(newest(0)->getOwner(), computer);
}

// A launched AI unit: alpha 1, its contact damage, its movement target DistanceToTravel ahead
// of the target it had (or of itself) at full speed, and its agent on a launch run.
TEST_F(WeaponUnitTest, ALaunchedAIUnitGoesOnALaunchRun)
{
    for (const float distance : {300.0f, 0.0f})
    {
        WeaponUnit* launcher = makeLauncher(17, distance, 4, 1);
        const size_t before = active(1);
        volley(*launcher);
        ASSERT_EQ(active(1), before) << "a human's drones are the player's own";
        UnitAI* drone = newest(0);
        ASSERT_NE(drone, nullptr);
        EXPECT_EQ(launcher->getAmmunition(), 3);
        EXPECT_FLOAT_EQ(drone->getAlphaValue(), 1.0f);
        EXPECT_FLOAT_EQ(drone->getContactDamage(), 50.0f);
        ASSERT_NE(drone->getAgent(), nullptr);
        EXPECT_EQ(drone->getAgent()->state, UnitAgent::stateLaunchRun);
        MovementBehaviour* behaviour = drone->getMovement() ? drone->getMovement()->getBehaviour() : nullptr;
        ASSERT_NE(behaviour, nullptr);
        Ogre::Vector3 position;
        drone->getPosition(position);
        EXPECT_NEAR(behaviour->getTargetPosition().z, position.z + distance, 1.0f) << distance;
        drone->setPosition(Ogre::Vector3(0.0f, 5000.0f, 0.0f));
    }
}

TEST_F(WeaponUnitTest, AUnitThatIsNotAnAIUnitIsLeftAlone)
{
    WeaponUnit* launcher = makeLauncher(17, 300.0f);
    const float before = ship->getContactDamage();
    launcher->prepareLaunched(ship.get());
    launcher->prepareLaunched(nullptr);
    EXPECT_FLOAT_EQ(ship->getContactDamage(), before);
}

// The unit manager may build nothing (a type without a file) and the session may have no
// adversary for a human's souls: the cannon launches nothing, and a soul is only spent on a
// unit that flies.
TEST_F(WeaponUnitTest, ALaunchThatBuildsNothingLaunchesNothing)
{
    WeaponUnit* unknown = makeLauncher(4242, 300.0f, -1, 2);
    volley(*unknown);
    EXPECT_EQ(active(0) + active(1), 0u);

    session->adversaryPlayer = nullptr;
    WeaponUnit* souls = makeLauncher(9, 300.0f);
    goals->CurrentSoulsCounter = 5;
    goals->events.clear();
    volley(*souls);
    EXPECT_EQ(active(0) + active(1), 0u);
    EXPECT_EQ(goals->CurrentSoulsCounter, 5);
    EXPECT_EQ(soulEvents(), 0);
    session->adversaryPlayer = adversary;
}

TEST_F(WeaponUnitTest, UnlimitedAmmunitionLaunchesEveryVolleyAndTheDataIsWrittenBack)
{
    WeaponUnit* launcher = makeLauncher(17, 120.0f, -1, 1);
    for (int n = 0; n < 4; ++n)
        volley(*launcher);
    EXPECT_EQ(active(0), 4u);
    EXPECT_FALSE(launcher->isOutOfAmmo());

    XmlElement written("Weapon");
    launcher->saveWeaponData(&written);
    XmlElement* data = written.firstChildElement("WeaponUnitData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->previousSibling(), written.firstChildElement("WeaponCompoundObjectData"));
    int type = 0;
    float distance = 0.0f;
    float damage = 0.0f;
    data->queryIntAttribute("UnitType", &type);
    data->queryFloatAttribute("DistanceToTravel", &distance);
    data->queryFloatAttribute("DamageOnImpact", &damage);
    EXPECT_EQ(type, 17);
    EXPECT_FLOAT_EQ(distance, 120.0f);
    EXPECT_FLOAT_EQ(damage, 50.0f);
}

// Mended: the reset that ends a unit's materialising set its scale anew and so cut short the
// growth its launcher had given it: a launched unit stayed near its initial scale for good. It
// grows on to the final scale, and the carrier's wasps reach the wasp's own size.
TEST_F(WeaponUnitTest, ALaunchedUnitGrowsOnToItsFinalScale)
{
    std::ostringstream blocks;
    blocks << "<WeaponCompoundObjectData MaximumAmmo=\"-1\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" "
              "ProjectileScaleTime=\"0.5\" "
           << beamVector("ProjectileInitialScale", Ogre::Vector3(0.2f)) << " "
           << beamVector("ProjectileFinalScale", Ogre::Vector3(1.5f)) << " />"
           << "<WeaponUnitData UnitType=\"17\" DistanceToTravel=\"0\" DamageOnImpact=\"0\" />";
    WeaponUnit* launcher = makeWeapon<WeaponUnit>(beamWeaponXml(7, {BeamCannon{}}, blocks.str(), 3, 0.5f));
    ASSERT_NE(launcher, nullptr);
    volley(*launcher);
    UnitAI* drone = newest(0);
    ASSERT_NE(drone, nullptr);
    ASSERT_TRUE(drone->isMaterialising());
    const float finalSize = launcher->getFinalScale().x;
    advance(10);
    drone->update();
    drone->finishMaterialising(); // what two physics steps lead to
    advance(10);
    drone->update();
    EXPECT_LT(drone->getScale().x, 0.5f * finalSize) << "still growing";
    for (int step = 0; step < 100; ++step)
    {
        advance(10);
        drone->update();
    }
    EXPECT_NEAR(drone->getScale().x, finalSize, 1e-3f);

    // The carrier's bays launch wasps that grow to the wasp's own size.
    UnitAI* carrier = units->createUnit(13, adversary, Ogre::Vector3(0.0f, 0.0f, 500.0f), Ogre::Quaternion::IDENTITY,
                                        1.0f, true);
    ASSERT_NE(carrier, nullptr);
    auto* weapons = dynamic_cast<ModuleWeaponryWeapons*>(carrier->getWeaponry());
    ASSERT_NE(weapons, nullptr);
    auto* bays = dynamic_cast<WeaponUnit*>(weapons->getWeapon(0, 0));
    ASSERT_NE(bays, nullptr);
    UnitAI* wasp = units->createUnit(20, adversary, Ogre::Vector3(0.0f, 0.0f, 600.0f), Ogre::Quaternion::IDENTITY,
                                     1.0f, true);
    ASSERT_NE(wasp, nullptr);
    advance(10);
    carrier->update(); // the builder's scale reaches the hulls and the parts on them
    wasp->update();
    EXPECT_NEAR(bays->getFinalScale().x, wasp->getInitialScale().x, 0.05f * wasp->getInitialScale().x);
    EXPECT_LT(bays->getInitialScale().x, 0.5f * bays->getFinalScale().x) << "they leave the bays small";
}
}
