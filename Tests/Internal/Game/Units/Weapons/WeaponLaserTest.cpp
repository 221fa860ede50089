// The laser: its states through warm-up, firing and cool-down on the fake clock, the beam's
// strength and damage, the deferred release, the chains taken and all given back, the sparks,
// the push that spares human units, the charge display, the gauges of a human owner, and the
// beam weapons of the player's ship.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Modules/ModuleWeaponryWeapons.h"
#include "Game/Units/Weapons/WeaponAffector.h"
#include "Game/Units/Weapons/WeaponLaser.h"
#include "Game/Units/Weapons/WeaponProjectileChain.h"

namespace
{
class WeaponLaserTest : public BeamWeaponTest
{
protected:
    WeaponLaser* makeLaser(float warmUp, float maximumFire, float minimumFire = 0.0f, float coolDown = 2.0f,
                           float damage = 10.0f, int cannons = 1, float reload = 0.0f)
    {
        std::ostringstream blocks;
        blocks << "<WeaponLaserData FireDistance=\"100\" FireDamage=\"" << damage << "\" WarmUpTime=\"" << warmUp
               << "\" CoolDownTime=\"" << coolDown << "\" MinimumFireTime=\"" << minimumFire
               << "\" MaximumFireTime=\"" << maximumFire << "\" Width=\"1.5\" />";
        std::vector<BeamCannon> muzzles;
        for (int index = 0; index < cannons; ++index)
            muzzles.push_back({0, 0, Ogre::Vector3(0.5f * static_cast<float>(index), 0.0f, 2.0f), Ogre::Vector3::UNIT_Z});
        return makeWeapon<WeaponLaser>(beamWeaponXml(6, muzzles, blocks.str(), 3, reload));
    }
    // One logic step whose trigger entry comes first, as the weaponry calls them: pressed
    // (primary), held (secondary) or released (held entry); then the rendered frame.
    void stepWith(WeaponLaser& laser, bool (WeaponLaser::*entry)())
    {
        advance(10);
        affectorManager->update();
        (laser.*entry)();
        laser.step();
        laser.frameStep();
    }
    void press(WeaponLaser& laser) { stepWith(laser, &WeaponLaser::triggerPrimary); }
    void hold(WeaponLaser& laser) { stepWith(laser, &WeaponLaser::triggerSecondary); }
    void release(WeaponLaser& laser) { stepWith(laser, &WeaponLaser::triggerHeld); }
    static float life(Unit* unit) { return unit->getLife(); }
};

// One timeline: warm-up to a third of the strength, firing to full strength with damage that
// stops at exactly MaximumFireTime, a cool-down of CoolDownTime x strength, every chain back;
// then a release 0.1 s into firing held to MinimumFireTime and a cool-down from half strength.
TEST_F(WeaponLaserTest, WarmsUpFiresCoolsDownAndGivesEveryChainBack)
{
    Unit* target = placeTarget(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    WeaponLaser* laser = makeLaser(1.0f, 2.0f, 0.5f, 2.0f, 10.0f, 2);
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->getType(), 6);
    EXPECT_FLOAT_EQ(laser->getRange(), 100.0f);
    ASSERT_EQ(laser->getSparks().size(), 28u);
    ASSERT_EQ(laser->getRings().size(), 12u);
    const size_t freeBefore = freeChains(0);

    press(*laser);
    EXPECT_EQ(laser->getState(), WeaponLaser::warmingUp);
    EXPECT_TRUE(laser->isEngaged());
    EXPECT_FALSE(laser->isReady());
    EXPECT_FLOAT_EQ(laser->getReloadProgress(), 0.0f);
    EXPECT_FLOAT_EQ(laser->getChargeProgress(1), 1.0f);
    EXPECT_FLOAT_EQ(laser->getChargeProgress(0), -1.0f);
    EXPECT_EQ(freeChains(0), freeBefore - 2);
    for (const WeaponLaser::Beam& beam : laser->getBeams())
        EXPECT_NE(beam.chain, -1);

    // Held through the warm-up: 100 steps of 10 ms, then the step that starts the beam.
    for (int index = 0; index < 100; ++index)
        hold(*laser);
    EXPECT_EQ(laser->getState(), WeaponLaser::warmingUp);
    EXPECT_NEAR(laser->getBeamStrength(), 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(life(target), 1000.0f, 1e-3f) << "no damage while warming up";
    steps(*laser, 1);
    ASSERT_EQ(laser->getState(), WeaponLaser::firing);
    // The beam's elements are rebuilt once per game millisecond: the muzzle to the hit point.
    const WeaponLaser::Beam& beam = laser->getBeams()[0];
    ASSERT_EQ(beam.elements.size(), 20u);
    EXPECT_LT(beam.end.z, 50.0f);
    EXPECT_GT(beam.end.z, 45.0f);

    // Firing for 2 s and beyond: the target takes 10 per second from each of the two beams for
    // exactly 2 s.
    steps(*laser, 200);
    EXPECT_EQ(laser->getState(), WeaponLaser::firing);
    EXPECT_NEAR(laser->getBeamStrength(), 1.0f, 1e-4f);
    steps(*laser, 1);
    EXPECT_EQ(laser->getState(), WeaponLaser::coolingDown);
    EXPECT_FALSE(laser->isEngaged());
    EXPECT_NEAR(life(target), 1000.0f - 40.0f, 0.05f);
    // While the pull goes on, the cooling laser does not fire again.
    hold(*laser);
    EXPECT_EQ(laser->getState(), WeaponLaser::coolingDown);

    // Cool-down from strength 1 with CoolDownTime 2: 2 s, then idle with every chain back.
    steps(*laser, 149);
    EXPECT_EQ(laser->getState(), WeaponLaser::coolingDown);
    EXPECT_GT(laser->getChargeProgress(1), 0.5f);
    EXPECT_LT(laser->getChargeProgress(1), 1.0f);
    steps(*laser, 51);
    EXPECT_EQ(laser->getState(), WeaponLaser::idle);
    EXPECT_EQ(freeChains(0), freeBefore);
    EXPECT_EQ(laser->getLoopingSlot(), -1);
    for (const WeaponLaser::Beam& b : laser->getBeams())
        EXPECT_EQ(b.chain, -1);
    EXPECT_NEAR(life(target), 960.0f, 0.05f);

    // The reload counts from the end of the cool-down; a release during it does nothing.
    release(*laser);
    EXPECT_EQ(laser->getState(), WeaponLaser::idle);
    steps(*laser, 1);
    press(*laser);
    ASSERT_EQ(laser->getState(), WeaponLaser::warmingUp);
    steps(*laser, 101);
    ASSERT_EQ(laser->getState(), WeaponLaser::firing);
    steps(*laser, 10);
    release(*laser);
    EXPECT_TRUE(laser->isReleaseRequested());
    steps(*laser, 39);
    EXPECT_EQ(laser->getState(), WeaponLaser::firing) << "held to MinimumFireTime";
    steps(*laser, 1);
    EXPECT_EQ(laser->getState(), WeaponLaser::coolingDown);
    EXPECT_NEAR(laser->getBeamStrength(), 0.5f, 0.01f);
    // From strength 0.5 with CoolDownTime 2: 1 s.
    steps(*laser, 97);
    EXPECT_EQ(laser->getState(), WeaponLaser::coolingDown);
    steps(*laser, 4);
    EXPECT_EQ(laser->getState(), WeaponLaser::idle);
    EXPECT_EQ(freeChains(0), freeBefore);
}

TEST_F(WeaponLaserTest, WithoutWarmUpItFiresOnTheNextStepAndAnEarlyReleaseWaits)
{
    WeaponLaser* laser = makeLaser(0.0f, 1.0f, 0.5f);
    press(*laser);
    EXPECT_EQ(laser->getState(), WeaponLaser::warmingUp);
    EXPECT_FLOAT_EQ(laser->getWarmUpProgress(), 1.0f);
    // The next step fires; a release on it (MinimumFireTime set) is remembered.
    release(*laser);
    EXPECT_EQ(laser->getState(), WeaponLaser::firing);
    EXPECT_TRUE(laser->isReleaseRequested());
    steps(*laser, 50);
    EXPECT_EQ(laser->getState(), WeaponLaser::firing);
    steps(*laser, 1);
    EXPECT_EQ(laser->getState(), WeaponLaser::coolingDown);

    // Without MinimumFireTime a release ends the warm-up at once.
    WeaponLaser* quick = makeLaser(1.0f, 1.0f, 0.0f);
    press(*quick);
    steps(*quick, 10);
    release(*quick);
    EXPECT_EQ(quick->getState(), WeaponLaser::coolingDown);
}

TEST_F(WeaponLaserTest, HitsPushEveryoneButHumanUnitsAndShowOneSparkPerPause)
{
    struct Row
    {
        bool humanTarget;
        bool pushed;
    };
    for (const Row row : {Row{false, true}, Row{true, false}})
    {
        SCOPED_TRACE(row.humanTarget);
        targets.clear();
        Unit* target = placeTarget(Ogre::Vector3(0.0f, 0.0f, 50.0f), row.humanTarget);
        WeaponLaser* laser = makeLaser(0.0f, 2.0f);
        press(*laser);
        steps(*laser, 1);
        ASSERT_EQ(laser->getState(), WeaponLaser::firing);
        // The beam hits on every step; a spark shows when the last one is more than 0.05 s old:
        // 0.06 s after the beam started, and again 0.06 s later.
        auto sparksShown = [laser] {
            return std::count_if(laser->getSparks().begin(), laser->getSparks().end(),
                                 [](const WeaponLaser::Flash& spark) { return spark.progress < 1.0f; });
        };
        steps(*laser, 5);
        EXPECT_EQ(sparksShown(), 0);
        steps(*laser, 1);
        EXPECT_EQ(sparksShown(), 1);
        steps(*laser, 5);
        EXPECT_EQ(sparksShown(), 1);
        steps(*laser, 1);
        EXPECT_EQ(sparksShown(), 2);
        EXPECT_LT(life(target), 1000.0f);
        // Mended: the push was FireDamage x 0.1 a step, a hundredth of its strength. Twelve steps
        // of hits, each an impulse of FireDamage x 0.1 / the 0.01 s step = 100, on a target of
        // mass 1.
        EXPECT_NEAR(target->getLinearVelocity().z, row.pushed ? 1200.0f : 0.0f, 1.0f);
    }
}

// Mended: the reset hook ends any beam through the end of the cool-down, which stamped a shot
// even on an idle laser, so after every reset the laser was not ready for its reload time and its
// owner counted as having just fired (a ship's healer waited). The reload still counts from the
// end of a real cool-down.
TEST_F(WeaponLaserTest, AResetIsNoShotButTheReloadCountsFromTheEndOfACoolDown)
{
    WeaponLaser* laser = makeLaser(0.0f, 0.1f, 0.0f, 0.0f, 10.0f, 1, 0.5f);
    EXPECT_TRUE(laser->isReady());
    EXPECT_GT(laser->getSecondsSinceFire(), 10.0f);
    laser->reset();
    EXPECT_TRUE(laser->isReady());
    EXPECT_GT(laser->getSecondsSinceFire(), 10.0f);

    press(*laser);
    steps(*laser, 13);
    ASSERT_EQ(laser->getState(), WeaponLaser::idle) << "fired 0.1 s, no cool-down time";
    EXPECT_LT(laser->getSecondsSinceFire(), 0.02f);
    EXPECT_FALSE(laser->isReady());
    steps(*laser, 52);
    EXPECT_TRUE(laser->isReady());

    // A reset in the middle of a beam ends it, and the next reset leaves the laser ready.
    press(*laser);
    steps(*laser, 3);
    ASSERT_EQ(laser->getState(), WeaponLaser::firing);
    laser->reset();
    EXPECT_EQ(laser->getState(), WeaponLaser::idle);
    EXPECT_TRUE(laser->isReady());
}

TEST_F(WeaponLaserTest, AHumanOwnerSeesTheBeamOnItsGauges)
{
    WeaponLaser* laser = makeLaser(1.0f, 2.0f);
    press(*laser);
    steps(*laser, 20);
    EXPECT_TRUE(ship->areGaugesShown());
    EXPECT_NEAR(ship->getGaugeArrowValue(), laser->getBeamStrength(), 1e-6f);
    EXPECT_NEAR(ship->getGaugeRingAlpha(), std::min(laser->getBeamStrength(), 0.1f) / 0.1f, 1e-5f);
    steps(*laser, 90);
    ASSERT_EQ(laser->getState(), WeaponLaser::firing);
    EXPECT_FLOAT_EQ(ship->getGaugeRingAlpha(), 1.0f);
    laser->reset();
    EXPECT_EQ(laser->getState(), WeaponLaser::idle);
    steps(*laser, 1);
    EXPECT_FALSE(ship->areGaugesShown());
    EXPECT_FLOAT_EQ(ship->getGaugeRingAlpha(), 0.0f);
}

TEST_F(WeaponLaserTest, SavesItsSevenValuesAfterTheTurretBlocks)
{
    WeaponLaser* laser = makeLaser(0.25f, 3.0f, 0.5f, 1.5f, 12.0f);
    XmlDocument document;
    XmlElement* element = new XmlElement("Weapon");
    document.linkEndChild(element);
    laser->saveWeaponData(element);
    XmlElement* data = element->firstChildElement("WeaponLaserData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(element->lastChild()->toElement(), data);
    const std::pair<const char*, float> expected[] = {{"FireDistance", 100.0f}, {"FireDamage", 12.0f},
                                                      {"WarmUpTime", 0.25f},    {"CoolDownTime", 1.5f},
                                                      {"MinimumFireTime", 0.5f}, {"MaximumFireTime", 3.0f},
                                                      {"Width", 1.5f}};
    for (const auto& [name, value] : expected)
    {
        float read = -1.0f;
        data->queryFloatAttribute(name, &read);
        EXPECT_FLOAT_EQ(read, value) << name;
    }
}

// The player's ship carries the beam weapons in groups 2 to 4, and its laser's beams leave the
// hull: with nothing ahead they run their full length and the ship takes nothing of them.
TEST_F(WeaponLaserTest, TheShipsBeamsStartOutsideItsHull)
{
    UnitHuman armed(human, unitFile("Ship.xml"), nullptr, nullptr);
    auto* weaponry = dynamic_cast<ModuleWeaponryWeapons*>(armed.getWeaponry());
    ASSERT_NE(weaponry, nullptr);
    const auto& groups = weaponry->getGroups();
    ASSERT_EQ(groups[2].size(), 1u);
    auto* laser = dynamic_cast<WeaponLaser*>(groups[2].front());
    ASSERT_NE(laser, nullptr);
    EXPECT_FLOAT_EQ(laser->getMaximumFireTime(), 2.0f);
    EXPECT_EQ(laser->getMobilityType(), 2);
    EXPECT_EQ(laser->getMobileObjects().size(), 2u);
    EXPECT_TRUE(std::any_of(groups[3].begin(), groups[3].end(), [](Weapon* weapon) {
        auto* chain = dynamic_cast<WeaponProjectileChain*>(weapon);
        return chain && chain->getProjectileType() == 15;
    }));
    ASSERT_EQ(groups[4].size(), 1u);
    auto* shockwave = dynamic_cast<WeaponAffector*>(groups[4].front());
    ASSERT_NE(shockwave, nullptr);
    EXPECT_EQ(shockwave->getVolleyAffectorType(), 0);

    const float life = armed.getLife();
    press(*laser);
    steps(*laser, 100);
    ASSERT_EQ(laser->getState(), WeaponLaser::firing);
    for (int index = 0; index < laser->cannonCount(); ++index)
    {
        const Ogre::Vector3 start = laser->getMuzzlePosition(index);
        EXPECT_NEAR(laser->getBeams()[static_cast<size_t>(index)].end.distance(start), 500.0f, 0.01f) << index;
    }
    EXPECT_FLOAT_EQ(armed.getLife(), life);
    // The emitters slide out as the beam grows: x 0.5 at rest, (1 + 1.3 x strength) times that.
    laser->animateMobileObjects();
    const ModelObject* emitter = laser->getMobileObjects().front();
    EXPECT_NEAR(std::fabs(emitter->getNodePosition().x), 0.5f * (1.0f + 1.3f * laser->getBeamStrength()), 1e-4f);
    EXPECT_GT(laser->getBeamStrength(), 0.3f);
}
}
