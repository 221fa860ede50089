// The asteroid field's counts and radii, template paths, start cube, respawn cone, streaming
// gate, distance fade and kill numbers.

#include "Game/World/Fields/AsteroidFieldRules.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks the asteroid field's arithmetic on plain numbers, without a world or manager, so a
// failure points at a formula rather than at scene state. A requested count goes through
// clampCount before sizeRule splits it, and travelFrame supplies the orientation that
// respawnPosition needs. Each test builds its own inputs, so they can run in any order.
TEST(AsteroidFieldRulesTest, CountsRadiiAndPaths)
{
    struct Case
    {
        uint32_t requested;
        int counts[3];
    };
    // The cap is 300, split 60, 30 and 10 percent. A request for 5 gives 3, 1.5 and 0.5, and the
    // fractions are dropped, so a small field has no large asteroids.
    const Case cases[] = {{1000, {180, 90, 30}}, {300, {180, 90, 30}}, {5, {3, 1, 0}}};
    const float radii[] = {500.0f, 1000.0f, 2000.0f};
    for (const Case& c : cases)
    {
        const uint32_t count = AsteroidField::clampCount(c.requested);
        for (int size = 0; size < 3; ++size)
        {
            const AsteroidField::SizeRule rule = AsteroidField::sizeRule(size, count, 2000.0f);
            EXPECT_EQ(rule.count, c.counts[size]) << c.requested << " size " << size;
            EXPECT_FLOAT_EQ(rule.radius, radii[size]);
        }
    }
    // Size 3 is one past the last size and must yield an empty rule.
    EXPECT_EQ(AsteroidField::sizeRule(3, 300, 2000.0f).count, 0);
    EXPECT_EQ(AsteroidField::sizeRule(3, 300, 2000.0f).radius, 0.0f);
    EXPECT_FLOAT_EQ(AsteroidField::sizeRule(2, 300, 2000.0f).highScale, 25.0f);

    // Variant 2 shares variant 1's file and variant 4's has no number, so the path can't be built
    // from the index alone.
    const char* paths[] = {"..//XML//Asteroids//Asteroid0.xml", "..//XML//Asteroids//Asteroid1.xml",
                           "..//XML//Asteroids//Asteroid1.xml", "..//XML//Asteroids//Asteroid3.xml",
                           "..//XML//Asteroids//Asteroid.xml"};
    for (int variant = 0; variant < 5; ++variant)
        EXPECT_EQ(AsteroidField::templatePath(variant), paths[variant]);
}

TEST(AsteroidFieldRulesTest, StartCubeAndRespawnCone)
{
    const Ogre::Vector3 p(10.0f, 20.0f, 30.0f);
    // Fractions 0 to 1 span a cube reaching 0.8 of the radius each way: 0 gives -1600 for 2000,
    // 0.5 the centre.
    EXPECT_EQ(AsteroidField::startPosition(p, 2000.0f, 0.0f, 0.0f, 0.0f), p - Ogre::Vector3(1600.0f));
    EXPECT_EQ(AsteroidField::startPosition(p, 500.0f, 0.5f, 0.5f, 0.5f), p);
    EXPECT_EQ(AsteroidField::startPosition(p, 500.0f, 1.0f, 0.0f, 0.5f), p + Ogre::Vector3(0.0f, -400.0f, 400.0f));

    // Heading along +X: a respawned large asteroid lands 1990 to 2000 units ahead, inside the square
    // cone (each side ratio at most 0.5).
    const Ogre::Quaternion frame = AsteroidField::travelFrame(Ogre::Vector3(3.0f, 0.0f, 0.0f));
    for (float a1 : {-0.5f, 0.0f, 0.4999f})
        for (float a2 : {-0.5f, 0.25f})
            for (float r : {1990.0f, 1999.9f})
            {
                const Ogre::Vector3 d = AsteroidField::respawnPosition(p, frame, a1, a2, r) - p;
                EXPECT_NEAR(d.length(), r, 0.01f);
                // The ratios below divide by d.x, and a negative one would let them pass, so this
                // check must stay.
                EXPECT_GT(d.x, 0.0f);
                EXPECT_LE(std::fabs(d.y) / d.x, 0.5f + 1e-4f);
                EXPECT_LE(std::fabs(d.z) / d.x, 0.5f + 1e-4f);
            }
    // A zero velocity has no direction to normalise.
    EXPECT_EQ(AsteroidField::travelFrame(Ogre::Vector3::ZERO), Ogre::Quaternion::IDENTITY);
    // Heading straight back still gives a frame (fallback axis).
    Ogre::Vector3 x, y, z;
    AsteroidField::travelFrame(Ogre::Vector3::NEGATIVE_UNIT_Z).ToAxes(x, y, z);
    EXPECT_NEAR(z.z, -1.0f, 1e-5f);
}

TEST(AsteroidFieldRulesTest, StreamingFadeAndKill)
{
    const Ogre::Vector3 here(5.0f, 0.0f, 0.0f);
    EXPECT_FALSE(AsteroidField::streamingDue(1099, 1000, here, here));
    EXPECT_TRUE(AsteroidField::streamingDue(1100, 1000, here, here)); // standing still: every 0.1 s
    EXPECT_TRUE(AsteroidField::streamingDue(1001, 1000, here + Ogre::Vector3::UNIT_Y, here));
    EXPECT_FALSE(AsteroidField::streamingDue(1001, 1000, here + Ogre::Vector3::UNIT_Y * 0.99f, here));

    const float clear = 900.0f * 900.0f, fade = 1000.0f * 1000.0f;
    EXPECT_FLOAT_EQ(AsteroidField::distanceAlpha(clear, clear, fade), 1.0f);
    EXPECT_FLOAT_EQ(AsteroidField::distanceAlpha(fade, clear, fade), 0.0f);
    // The fade is linear in squared distance: the midpoint 905000 is about 951 units, not 950.
    EXPECT_FLOAT_EQ(AsteroidField::distanceAlpha(0.5f * (clear + fade), clear, fade), 0.5f);
    EXPECT_FLOAT_EQ(AsteroidField::distanceAlpha(fade * 2.0f, clear, fade), 0.0f);

    // Zero and negative inputs still ask for one unit; large ones stop at 10.
    EXPECT_EQ(AsteroidField::killSpawnCount(0.0f), 1);
    EXPECT_EQ(AsteroidField::killSpawnCount(-5.0f), 1);
    EXPECT_EQ(AsteroidField::killSpawnCount(150.0f), 10);
    EXPECT_EQ(AsteroidField::killSpawnCount(1000.0f), 10);
    EXPECT_FLOAT_EQ(AsteroidField::killFlashSeconds(0.0f), 2.5f);
    EXPECT_FLOAT_EQ(AsteroidField::killFlashSeconds(500.0f), 1.0f);
    EXPECT_FLOAT_EQ(AsteroidField::killFlashSeconds(1e9f), 1.0f);

    EXPECT_TRUE(AsteroidField::drifts(100, 1.0f));  // r never exceeds 1.00
    // The roll, modulo 101, counts as hundredths and equality passes: 10 drifts at 0.1, 11 does
    // not. A roll of 0 therefore drifts even at chance 0.
    EXPECT_TRUE(AsteroidField::drifts(10, 0.1f));
    EXPECT_FALSE(AsteroidField::drifts(11, 0.1f));
    EXPECT_TRUE(AsteroidField::drifts(101, 0.0f));   // 101 mod 101 = 0
}
