// The proximity weapon on the fake clock against drones of the unit manager: the search with and
// without its cone, the three damage types, the reach that locks and drops, the release that
// gives every beam back, the beam-sound intensity, and the stun markers of a human owner only.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Weapons/WeaponProximity.h"
#include "GameEngine/Scene/ModelObject.h"

namespace
{
struct ProximityLayout
{
    int damageType = 0;
    float distance = 100.0f;
    float angle = -1.0f;
    float damage = 10.0f;
    float lockTime = 0.0f;
    float reload = 0.0f;
    int cannons = 1;
};

// A proximity weapon whose cannons' locks the test sets.
class LockSetProximity : public WeaponProximity
{
public:
    using WeaponProximity::WeaponProximity;
    // Cannon loses its target and waits for the reload, as after a drop.
    void dropOnly(int cannon)
    {
        targets[static_cast<size_t>(cannon)] = nullptr;
        stampFire();
    }
};

class WeaponProximityTest : public BeamWeaponTest
{
protected:
    void SetUp() override
    {
        BeamWeaponTest::SetUp();
        advance(1000); // every reload time has passed
    }
    static std::string proximityXml(const ProximityLayout& layout)
    {
        std::ostringstream blocks;
        blocks << "<WeaponProximityData FireDistance=\"" << layout.distance << "\" FireAngle=\"" << layout.angle
               << "\" FireDamage=\"" << layout.damage << "\" LockTime=\"" << layout.lockTime
               << "\" Width=\"2\" WeaponDamageType=\"" << layout.damageType << "\" />";
        std::vector<BeamCannon> muzzles(static_cast<size_t>(layout.cannons));
        return beamWeaponXml(5, muzzles, blocks.str(), 3, layout.reload);
    }
    WeaponProximity* makeProximity(const ProximityLayout& layout, Element* owner = nullptr)
    {
        return makeWeapon<WeaponProximity>(proximityXml(layout), owner);
    }
    // An armed drone of the adversary, placed by the unit manager (the search only finds those).
    UnitAI* drone(const Ogre::Vector3& position)
    {
        return units->createUnit(17, adversary, position, Ogre::Quaternion::IDENTITY, 1.0f, false);
    }
    void stepWith(WeaponProximity& weapon, bool (WeaponProximity::*entry)(), int count)
    {
        for (int n = 0; n < count; ++n)
        {
            advance(10);
            (weapon.*entry)();
            weapon.step();
            weapon.frameStep();
        }
    }
    void hold(WeaponProximity& weapon, int count = 1) { stepWith(weapon, &WeaponProximity::triggerSecondary, count); }
    void letGo(WeaponProximity& weapon, int count = 1) { stepWith(weapon, &WeaponProximity::triggerHeld, count); }
    static float life(Unit* unit) { return unit->getMainHull()->getLife(); }
    // The life a hull loses to an amount of damage.
    static float taken(Unit* unit, float amount) { return amount / unit->getMainHull()->getMeanScale(); }
};

// Drones ahead (far) and beside (near) the weapon at z = 1: without a cone the nearest is taken;
// within a cone of 30 degrees only the one ahead.
TEST_F(WeaponProximityTest, TheSearchTakesTheNearestOrTheOneInsideTheCone)
{
    UnitAI* ahead = drone(Ogre::Vector3(0.0f, 0.0f, 70.0f));
    UnitAI* beside = drone(Ogre::Vector3(40.0f, 0.0f, 1.0f));
    const struct
    {
        float angle;
        Unit* expected;
    } cases[] = {{-1.0f, beside}, {180.0f, beside}, {30.0f, ahead}, {0.0f, nullptr}};
    for (const auto& c : cases)
    {
        ProximityLayout layout;
        layout.damageType = -1;
        layout.angle = c.angle;
        WeaponProximity* weapon = makeProximity(layout);
        hold(*weapon);
        Component* target = weapon->getTarget(0);
        EXPECT_EQ(target ? target->getOwner() : nullptr, static_cast<ComponentOwner*>(c.expected)) << c.angle;
        EXPECT_EQ(weapon->isEngaged(), c.expected != nullptr) << c.angle;
        letGo(*weapon);
    }
}

// One timeline per damage type on a drone 50 units ahead, two cannons each.
TEST_F(WeaponProximityTest, TheDamageTypesHitBurnAndBrake)
{
    // Type 0, LockTime 2 and ReloadTime 0.5: the first hit on the first step after 2 s of lock,
    // then one hit per reload time over both cannons.
    {
        UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
        ProximityLayout layout;
        layout.damage = 1.0f;
        layout.lockTime = 2.0f;
        layout.reload = 0.5f;
        layout.cannons = 2;
        WeaponProximity* weapon = makeProximity(layout);
        const float full = life(target);
        hold(*weapon);
        ASSERT_NE(weapon->getTarget(0), nullptr);
        ASSERT_NE(weapon->getTarget(1), nullptr);
        hold(*weapon, 200);
        EXPECT_FLOAT_EQ(life(target), full);
        hold(*weapon);
        EXPECT_NEAR(life(target), full - taken(target, 1.0f), 1e-4f);
        hold(*weapon, 50);
        EXPECT_NEAR(life(target), full - taken(target, 1.0f), 1e-4f);
        hold(*weapon);
        EXPECT_NEAR(life(target), full - 2.0f * taken(target, 1.0f), 1e-4f);
        letGo(*weapon);
        target->setPosition(Ogre::Vector3(0.0f, 5000.0f, 0.0f)); // out of every search
    }
    // Type 0 without a lock time: the first fire after the lock hits at once.
    {
        UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
        ProximityLayout layout;
        layout.damage = 1.0f;
        WeaponProximity* weapon = makeProximity(layout);
        const float full = life(target);
        hold(*weapon, 2);
        EXPECT_NEAR(life(target), full - taken(target, 1.0f), 1e-4f);
        letGo(*weapon);
        target->setPosition(Ogre::Vector3(0.0f, 5000.0f, 0.0f)); // out of every search
    }
    // Type 1, FireDamage 10: 0.1 a step.
    {
        UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
        ProximityLayout layout;
        layout.damageType = WeaponProximity::continuous;
        layout.cannons = 2;
        WeaponProximity* weapon = makeProximity(layout);
        const float full = life(target);
        hold(*weapon, 100);
        // Both cannons burn: 2 x 10 per second.
        EXPECT_NEAR(life(target), full - 2.0f * taken(target, 10.0f), 1e-3f);
        letGo(*weapon);
        target->setPosition(Ogre::Vector3(0.0f, 5000.0f, 0.0f)); // out of every search
    }
    // Type 2: the unit stays braked while it is held.
    {
        UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
        target->stopBraking();
        ProximityLayout layout;
        layout.damageType = WeaponProximity::stun;
        layout.damage = 1.0f;
        WeaponProximity* weapon = makeProximity(layout);
        const float full = life(target);
        hold(*weapon, 30);
        EXPECT_TRUE(target->isBraking());
        EXPECT_FLOAT_EQ(life(target), full);
        letGo(*weapon);
    }
}

TEST_F(WeaponProximityTest, ReachLocksAndDropsAndTheReleaseGivesEveryBeamBack)
{
    UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 150.0f));
    ProximityLayout layout;
    layout.damageType = WeaponProximity::continuous;
    layout.reload = 0.5f;
    layout.cannons = 3;
    WeaponProximity* weapon = makeProximity(layout);
    const size_t freeBefore = freeChains(WeaponProximity::chainSet);
    hold(*weapon, 5);
    EXPECT_FALSE(weapon->isEngaged()) << "farther than FireDistance";
    EXPECT_EQ(freeChains(WeaponProximity::chainSet), freeBefore);

    target->setPosition(Ogre::Vector3(0.0f, 0.0f, 90.0f));
    hold(*weapon);
    ASSERT_TRUE(weapon->isEngaged());
    EXPECT_EQ(freeChains(WeaponProximity::chainSet), freeBefore - 3);
    for (int chain : weapon->getChains())
        EXPECT_NE(chain, -1);
    ASSERT_EQ(weapon->getPoints()[0].size(), static_cast<size_t>(WeaponProximity::beamPoints));
    // The beam runs from the weapon to the target.
    EXPECT_LT(weapon->getPoints()[0].back().position.distance(Ogre::Vector3(0.0f, 0.0f, 90.0f)), 2.0f);

    // Moved out of reach: dropped, every beam given back, and the reload time passes before the
    // next lock.
    target->setPosition(Ogre::Vector3(0.0f, 0.0f, 120.0f));
    hold(*weapon);
    EXPECT_FALSE(weapon->isEngaged());
    EXPECT_EQ(freeChains(WeaponProximity::chainSet), freeBefore);
    EXPECT_FALSE(weapon->isReady());
    target->setPosition(Ogre::Vector3(0.0f, 0.0f, 90.0f));
    hold(*weapon, 50);
    EXPECT_FALSE(weapon->isEngaged());
    hold(*weapon);
    EXPECT_TRUE(weapon->isEngaged());

    // Letting go releases everything in the same step.
    letGo(*weapon);
    EXPECT_FALSE(weapon->isEngaged());
    EXPECT_EQ(freeChains(WeaponProximity::chainSet), freeBefore);
    EXPECT_EQ(weapon->getBeamSound(), -1);
    for (int chain : weapon->getChains())
        EXPECT_EQ(chain, -1);
}

// The beam-sound intensity: 30 x elapsed / LockTime, uncapped; 15 without a lock time; 0 paused.
TEST_F(WeaponProximityTest, TheBeamSoundGrowsWithTheLock)
{
    drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    const struct
    {
        float lockTime;
        int steps;
        float expected;
    } cases[] = {{4.0f, 100, 7.5f}, {4.0f, 1000, 75.0f}, {0.0f, 100, 15.0f}};
    for (const auto& c : cases)
    {
        ProximityLayout layout;
        layout.damageType = -1;
        layout.lockTime = c.lockTime;
        WeaponProximity* weapon = makeProximity(layout);
        hold(*weapon);
        hold(*weapon, c.steps);
        EXPECT_NEAR(weapon->getBeamIntensity(), c.expected, 1e-3f) << c.lockTime << " " << c.steps;
        clock->timeScale = 0.0f;
        hold(*weapon);
        EXPECT_FLOAT_EQ(weapon->getBeamIntensity(), 0.0f);
        clock->timeScale = 1.0f;
        letGo(*weapon);
    }
}

TEST_F(WeaponProximityTest, OnlyAHumanStunWeaponShowsMarkersThatPulseAndFade)
{
    ProximityLayout layout;
    layout.damageType = WeaponProximity::stun;
    layout.cannons = 2;
    Unit* enemyShip = placeTarget(Ogre::Vector3(0.0f, 0.0f, -300.0f));
    EXPECT_TRUE(makeProximity(layout, enemyShip)->getStunMarkers().empty()) << "an AI owner";
    layout.damageType = WeaponProximity::continuous;
    EXPECT_TRUE(makeProximity(layout)->getStunMarkers().empty()) << "not a stun weapon";

    layout.damageType = WeaponProximity::stun;
    WeaponProximity* weapon = makeProximity(layout);
    ASSERT_EQ(weapon->getStunMarkers().size(), 2u);
    ASSERT_EQ(weapon->getFocusMarkers().size(), 2u);
    UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    hold(*weapon);
    ASSERT_TRUE(weapon->isEngaged());
    // Up by 2 a second to 0.85, then a drop to 0 and up again.
    hold(*weapon, 41);
    const ModelObject& marker = *weapon->getStunMarkers()[0];
    EXPECT_NEAR(marker.getAlpha(), 0.84f, 1e-3f);
    EXPECT_FLOAT_EQ(weapon->getFocusMarkers()[0]->getAlpha(), marker.getAlpha());
    EXPECT_LT(marker.getWorldPosition().distance(target->getMainHull()->getWorldPosition()), 1e-3f);
    hold(*weapon);
    EXPECT_FLOAT_EQ(marker.getAlpha(), 0.85f);
    hold(*weapon);
    EXPECT_FLOAT_EQ(marker.getAlpha(), 0.0f);
    hold(*weapon, 20);
    // Without a target: down by 4 a second.
    const float shown = marker.getAlpha();
    letGo(*weapon, 5);
    EXPECT_NEAR(marker.getAlpha(), shown - 0.2f, 1e-3f);
    letGo(*weapon, 20);
    EXPECT_FLOAT_EQ(marker.getAlpha(), 0.0f);
}

TEST_F(WeaponProximityTest, TheDataIsReadAndWrittenBack)
{
    ProximityLayout layout;
    layout.damageType = WeaponProximity::stun;
    layout.distance = 400.0f;
    layout.angle = 30.0f;
    layout.damage = 1.5f;
    layout.lockTime = 0.25f;
    WeaponProximity* weapon = makeProximity(layout);
    XmlElement written("Weapon");
    weapon->saveWeaponData(&written);
    XmlElement* data = written.firstChildElement("WeaponProximityData");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(written.firstChildElement("Cannons"), nullptr);
    float value = 0.0f;
    int type = 0;
    data->queryFloatAttribute("FireDistance", &value);
    EXPECT_FLOAT_EQ(value, 400.0f);
    data->queryFloatAttribute("FireAngle", &value);
    EXPECT_FLOAT_EQ(value, 30.0f);
    data->queryFloatAttribute("FireDamage", &value);
    EXPECT_FLOAT_EQ(value, 1.5f);
    data->queryFloatAttribute("LockTime", &value);
    EXPECT_FLOAT_EQ(value, 0.25f);
    data->queryFloatAttribute("Width", &value);
    EXPECT_FLOAT_EQ(value, 2.0f);
    data->queryIntAttribute("WeaponDamageType", &type);
    EXPECT_EQ(type, 2);
    EXPECT_FLOAT_EQ(weapon->getRange(), 400.0f);
    EXPECT_EQ(weapon->getType(), 5);
}

// Mended: the beam sound's cannon was chosen starting from cannon 0 even when cannon 0 held no
// target, and then every lock and beam was released. The oldest lock among the cannons that hold
// one is chosen; only with no lock at all are the beams released.
TEST_F(WeaponProximityTest, OnlyCannonOneLockedKeepsItsLockAndBeam)
{
    UnitAI* target = drone(Ogre::Vector3(0.0f, 0.0f, 50.0f));
    ProximityLayout layout;
    layout.damageType = -1;
    layout.lockTime = 4.0f;
    layout.reload = 10.0f;
    layout.cannons = 2;
    XmlDocument document;
    document.parse(proximityXml(layout).c_str());
    LockSetProximity weapon(document.firstChildElement("Weapon"), ship.get());
    hold(weapon);
    ASSERT_EQ(weapon.getTarget(0), target->getMainHull());
    ASSERT_EQ(weapon.getTarget(1), target->getMainHull());
    const uint32_t lockStart = weapon.getLockStarts()[1];
    weapon.dropOnly(0);
    hold(weapon, 100);
    EXPECT_EQ(weapon.getTarget(0), nullptr) << "still reloading";
    EXPECT_EQ(weapon.getTarget(1), target->getMainHull());
    EXPECT_EQ(weapon.getLockStarts()[1], lockStart);
    EXPECT_NE(weapon.getChains()[1], -1);
    EXPECT_NEAR(weapon.getBeamIntensity(), 30.0f * static_cast<float>(clock->gameMs - lockStart) * 0.001f / 4.0f,
                1e-3f);
    letGo(weapon);
}
}
