// The chain weapon: its ring of shots counting down, the chain drawn through runs of shots in
// flight (widths over a run, streaks for one or two shots) and the chain given back when every
// shot has ended; shots that are no longer the weapon's leave the chain.

#include "Internal/Game/Units/Weapons/BeamWeaponTestSupport.h"

#include "Game/Units/Weapons/WeaponProjectileChain.h"
#include "Game/World/Projectiles/Projectile.h"

namespace
{
class WeaponProjectileChainTest : public BeamWeaponTest
{
protected:
    void SetUp() override
    {
        BeamWeaponTest::SetUp();
        human->colour[0] = 1.0f;
        human->colour[1] = 0.5f;
        human->colour[2] = 0.25f;
        human->colour[3] = 1.0f;
    }
    WeaponProjectileChain* makeChainGun(int projectileType = 15)
    {
        const std::string blocks =
            "<WeaponCompoundObjectData MaximumAmmo=\"-1\" Dispersion=\"0\" ProjectileTimeToLive=\"0\" "
            "ProjectileInitialLinearVelocityX=\"0\" ProjectileInitialLinearVelocityY=\"0\" "
            "ProjectileInitialLinearVelocityZ=\"100\" />"
            "<WeaponProjectileData ProjectilePower=\"10\" ProjectileType=\"" +
            std::to_string(projectileType) + "\" />";
        return makeWeapon<WeaponProjectileChain>(beamWeaponXml(2, {BeamCannon{}}, blocks, 2, 0.0f));
    }
    // One shot a game millisecond apart.
    std::vector<Projectile*> shoot(WeaponProjectileChain& gun, int count)
    {
        std::vector<Projectile*> shots;
        for (int index = 0; index < count; ++index)
        {
            advance(1);
            gun.fire();
            shots.push_back(gun.getRingEntry(gun.getNewest()));
        }
        return shots;
    }
};

TEST_F(WeaponProjectileChainTest, ARunOfFiveIsThickInTheMiddleAndThinAtBothEnds)
{
    WeaponProjectileChain* gun = makeChainGun();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->getType(), 2);
    EXPECT_EQ(gun->getChain(), -1);
    const size_t freeBefore = freeChains(3);

    const std::vector<Projectile*> shots = shoot(*gun, 5);
    // The ring counts down from its end: the newest shot sits at 123, the oldest at 127.
    EXPECT_EQ(gun->getNewest(), 123);
    for (size_t index = 0; index < shots.size(); ++index)
    {
        ASSERT_NE(shots[index], nullptr);
        EXPECT_EQ(gun->getRingEntry(127 - static_cast<int>(index)), shots[index]);
        EXPECT_NEAR(shots[index]->getBodyAlpha(), 0.1f, 1e-4f);
    }

    gun->frameStep();
    ASSERT_NE(gun->getChain(), -1);
    EXPECT_EQ(freeChains(3), freeBefore - 1);
    ASSERT_EQ(gun->getElements().size(), 128u);
    // Walked from the newest: elements 0 to 4 hold the run, newest first.
    const float widths[] = {0.0f, 1.875f, 2.5f, 1.875f, 0.0f};
    for (int d = 0; d < 5; ++d)
    {
        SCOPED_TRACE(d);
        const ChainElement& element = gun->getElements()[static_cast<size_t>(d)];
        EXPECT_NEAR(element.width, widths[d], 1e-5f);
        Ogre::Vector3 position;
        shots[4 - static_cast<size_t>(d)]->getPosition(position);
        EXPECT_LT(element.position.distance(position), 1e-4f);
        EXPECT_NEAR(element.colour.r, 0.3f, 1e-5f);
        EXPECT_NEAR(element.colour.g, 0.15f, 1e-5f);
        EXPECT_NEAR(element.colour.b, 0.075f, 1e-5f);
        EXPECT_NEAR(element.colour.a, 0.3f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(gun->getElements()[5].width, 0.0f);
}

TEST_F(WeaponProjectileChainTest, OneOrTwoShotsMakeAStreakAlongTheFlight)
{
    struct Row
    {
        int shots;
        float widths[3];
    };
    const Row rows[] = {{1, {0.1f, 5.0f, 0.1f}}, {2, {0.1f, 5.0f, 0.1f}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shots);
        WeaponProjectileChain* gun = makeChainGun();
        const std::vector<Projectile*> shots = shoot(*gun, row.shots);
        for (Projectile* shot : shots)
            shot->setLinearVelocity(Ogre::Vector3(0.0f, 0.0f, 40.0f));
        gun->frameStep();
        ASSERT_NE(gun->getChain(), -1);
        Ogre::Vector3 newest;
        shots.back()->getPosition(newest);
        // One shot: behind it, at it, ahead of it by half its velocity. Two: the newer shot, the
        // older one, and ahead of the older one.
        Ogre::Vector3 expected[3] = {newest - Ogre::Vector3(0, 0, 20), newest, newest + Ogre::Vector3(0, 0, 20)};
        if (row.shots == 2)
        {
            Ogre::Vector3 older;
            shots.front()->getPosition(older);
            expected[0] = newest;
            expected[1] = older;
            expected[2] = older + Ogre::Vector3(0, 0, 20);
        }
        for (int k = 0; k < 3; ++k)
        {
            const ChainElement& element = gun->getElements()[static_cast<size_t>(k)];
            EXPECT_FLOAT_EQ(element.width, row.widths[k]) << k;
            EXPECT_LT(element.position.distance(expected[k]), 1e-3f) << k;
        }
        gun->resetState();
        EXPECT_EQ(gun->getChain(), -1);
        EXPECT_TRUE(gun->getElements().empty());
    }
}

TEST_F(WeaponProjectileChainTest, TheChainGoesBackWhenEveryShotHasEndedAndComesAgainWithTheNext)
{
    WeaponProjectileChain* gun = makeChainGun();
    const size_t freeBefore = freeChains(3);
    std::vector<Projectile*> shots = shoot(*gun, 3);
    gun->frameStep();
    ASSERT_NE(gun->getChain(), -1);

    for (Projectile* shot : shots)
        shot->vanish(0.0f);
    ASSERT_TRUE(shots[0]->isFinished());
    gun->step();
    EXPECT_EQ(gun->getRingEntry(127), nullptr);
    gun->frameStep();
    EXPECT_EQ(gun->getChain(), -1);
    EXPECT_TRUE(gun->getElements().empty());
    EXPECT_EQ(freeChains(3), freeBefore);

    shoot(*gun, 1);
    gun->frameStep();
    EXPECT_NE(gun->getChain(), -1);
    weapons.clear();
    EXPECT_EQ(freeChains(3), freeBefore) << "the weapon gives its chain back when it goes";
}

// Mended: a ring entry whose shot the pool had taken back and another weapon launched again was
// still drawn as one of this weapon's shots; and a type without projectiles put nothing into the
// ring but moved it on.
TEST_F(WeaponProjectileChainTest, OnlyItsOwnShotsInFlightCount)
{
    WeaponProjectileChain* gun = makeChainGun();
    WeaponProjectileChain* other = makeChainGun();
    std::vector<Projectile*> shots = shoot(*gun, 3);
    shots[1]->setWeapon(other);
    gun->frameStep();
    // Two separate shots now: two streaks, the middle one no longer drawn through.
    EXPECT_FLOAT_EQ(gun->getElements()[1].width, 5.0f);
    gun->step();
    EXPECT_EQ(gun->getRingEntry(126), nullptr);
    EXPECT_EQ(gun->getRingEntry(127), shots[0]);

    WeaponProjectileChain* empty = makeChainGun(0);
    advance(1);
    empty->fire();
    EXPECT_EQ(empty->getNewest(), 0);
    EXPECT_EQ(empty->getRingEntry(127), nullptr);
    empty->frameStep();
    EXPECT_EQ(empty->getChain(), -1);
}
}
