/*
 * Checks a random generator whose state is three 32-bit words, read back through getA(), getB()
 * and getC(). Where the number of draws matters, a copy is stepped by hand with advance() and
 * compared word for word, so a helper that takes one step more or less fails even when its value
 * is in range. The float, vector and quaternion helpers are also checked for range, length or draw
 * order. The last test covers shared() and needs no singleton to exist when it starts.
 */
#include "GameEngine/Foundation/RandomGenerator.h"

#include "GameEngine/Foundation/Singleton.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace
{
// Steps a copy of the generator n times; the functions must consume exactly that many.
RandomGenerator stepped(RandomGenerator generator, int steps)
{
    for (int i = 0; i < steps; ++i)
        generator.advance();
    return generator;
}

// All three words are compared, since two different states could still agree in the one word that
// advance() returns.
void expectSameWords(const RandomGenerator& a, const RandomGenerator& b)
{
    EXPECT_EQ(a.getA(), b.getA());
    EXPECT_EQ(a.getB(), b.getB());
    EXPECT_EQ(a.getC(), b.getC());
}
}

TEST(RandomGenerator, MixStepMatchesReferenceValues)
{
    // Reference values computed independently of this implementation.
    const struct
    {
        uint32_t a, b, c;
        // One row per advance() call, in the order a, b, c; the second row starts from the state
        // the first one left.
        uint32_t expected[2][3];
    } cases[] = {
        {1, 2, 3, {{0x072c6345u, 0x41729d0bu, 0xb7b48902u}, {0x900de44eu, 0x50b1ffb5u, 0x87480669u}}},
        {0xDEADBEEFu, 0x12345678u, 0xBEBECAFEu,
         {{0x18fff05du, 0xc8587e5au, 0xa04f3777u}, {0xa660bc89u, 0x1166ae04u, 0x2e05195du}}},
        {0, 0, 0, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        RandomGenerator generator(c.a, c.b, c.c);
        for (const auto& words : c.expected)
        {
            EXPECT_EQ(generator.advance(), words[2]);
            EXPECT_EQ(generator.getA(), words[0]);
            EXPECT_EQ(generator.getB(), words[1]);
            EXPECT_EQ(generator.getC(), words[2]);
        }
    }
}

TEST(RandomGenerator, SeedingMixesThreeLibraryWordsAndSteps)
{
    // Retry if the calendar second changes while seeding.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const std::time_t before = std::time(nullptr);
        RandomGenerator generator;
        if (std::time(nullptr) != before)
            continue;
        // Replays the seeding by hand: the same seed makes rand() repeat its sequence, so the
        // order of the three calls matters.
        std::srand(static_cast<unsigned>(before));
        uint32_t a = static_cast<uint32_t>(std::rand());
        uint32_t b = static_cast<uint32_t>(std::rand());
        const uint32_t c = static_cast<uint32_t>(std::rand()) ^ 0xBEBECAFEu;
        // b takes in the already mixed c, and a the already mixed b, so swapping these lines would
        // change a.
        b ^= c;
        a ^= b;
        RandomGenerator expected(a, b, c);
        expected.advance();
        expectSameWords(generator, expected);
        return;
    }
    FAIL() << "clock kept changing second";
}

TEST(RandomGenerator, GetIntTakesOneStepAndCoversFullRanges)
{
    const struct
    {
        int min, max;
    } cases[] = {{0, 9}, {-5, 5}, {7, 7}, {INT_MIN, INT_MAX}, {0, INT_MAX}, {INT_MIN, -1}, {-1, 0}};
    RandomGenerator generator(0x1234u, 0x5678u, 0x9ABCu);
    for (int round = 0; round < 50; ++round)
    {
        for (const auto& c : cases)
        {
            const RandomGenerator expected = stepped(generator, 1);
            const int value = generator.getInt(c.min, c.max);
            expectSameWords(generator, expected);
            EXPECT_GE(value, c.min);
            EXPECT_LE(value, c.max);
            // Worked out in 64 bits: INT_MIN to INT_MAX spans 4294967296 values, which would wrap
            // to 0 in 32 bits and make the modulo divide by zero.
            const int64_t span = int64_t(c.max) - c.min + 1;
            // For -5 to 5 the span is 11, so a third word of 25 gives 25 % 11 = 3 and the value -5
            // + 3 = -2.
            EXPECT_EQ(int64_t(value), int64_t(c.min) + int64_t(expected.getC() % uint64_t(span)));
        }
    }
}

TEST(RandomGenerator, GetIntWithReversedRangeReturnsMinimum)
{
    RandomGenerator generator(1, 2, 3);
    EXPECT_EQ(generator.getInt(5, 4), 5);
    EXPECT_EQ(generator.getInt(INT_MAX, INT_MIN), INT_MAX);
    // A reversed range still uses up one step per call, just as a valid one does.
    expectSameWords(generator, stepped(RandomGenerator(1, 2, 3), 2));
}

TEST(RandomGenerator, UnitFloatCoversZeroToOne)
{
    EXPECT_EQ(RandomGenerator::unitFloat(0), 0.0f);
    // The word is divided by 2^32, so 2^31 gives exactly one half.
    EXPECT_EQ(RandomGenerator::unitFloat(0x80000000u), 0.5f);
    EXPECT_EQ(RandomGenerator::unitFloat(0xFFFFFFFFu), 1.0f);  // rounds up to 2^32
}

TEST(RandomGenerator, FloatHelpersDrawInOrderAndStayInRange)
{
    RandomGenerator generator(0xCAFEu, 0xBEEFu, 0xF00Du);
    for (int i = 0; i < 200; ++i)
    {
        RandomGenerator copy = generator;
        const float u = generator.uniform(-2.0f, 6.0f);
        // uniform() takes two steps and uses the second word, so the first is skipped; a unit
        // value of 0.25 becomes 0.25 * 8 - 2 = 0.
        copy.advance();
        EXPECT_FLOAT_EQ(u, RandomGenerator::unitFloat(copy.advance()) * 8.0f - 2.0f);
        EXPECT_GE(u, -2.0f);
        EXPECT_LE(u, 6.0f);
        EXPECT_EQ(generator.uniform(3.5f, 3.5f), 3.5f);

        copy = generator;
        const float centred = generator.centredValue(10.0f, 20.0f);
        expectSameWords(generator, stepped(copy, 6));
        EXPECT_GE(centred, 10.0f);
        EXPECT_LE(centred, 20.0f);

        copy = generator;
        const Ogre::Vector3 v = generator.randomVector(4.0f);
        expectSameWords(generator, stepped(copy, 6));
        // Each coordinate takes two steps and uses the second word, which accounts for the six
        // steps above.
        copy.advance();
        EXPECT_FLOAT_EQ(v.z, RandomGenerator::unitFloat(copy.advance()) * 8.0f - 4.0f);  // z first
        copy.advance();
        EXPECT_FLOAT_EQ(v.y, RandomGenerator::unitFloat(copy.advance()) * 8.0f - 4.0f);
        copy.advance();
        EXPECT_FLOAT_EQ(v.x, RandomGenerator::unitFloat(copy.advance()) * 8.0f - 4.0f);
        for (float coordinate : {v.x, v.y, v.z})
            EXPECT_LE(std::fabs(coordinate), 4.0f);

        EXPECT_NEAR(generator.randomDirection().length(), 1.0f, 1e-5f);

        copy = generator;
        EXPECT_NEAR(generator.axisBiasedDirection().length(), 1.0f, 1e-5f);
        expectSameWords(generator, stepped(copy, 18));

        copy = generator;
        const Ogre::Quaternion q = generator.randomOrientation();
        expectSameWords(generator, stepped(copy, 8));
        EXPECT_NEAR(q.Norm(), 1.0f, 1e-5f);
    }
}

TEST(RandomGenerator, CentredValuesGatherAroundTheMiddle)
{
    // The fixed seed gives the same samples on every run, so the statistical limits below cannot
    // fail by chance.
    RandomGenerator generator(11, 22, 33);
    int nearMiddle = 0;
    const int samples = 4000;
    double sum = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const float value = generator.centredValue(-1.0f, 1.0f);
        sum += value;
        if (std::fabs(value) < 0.25f)
            ++nearMiddle;
    }
    EXPECT_GT(nearMiddle, samples / 2);  // a uniform value would land there a quarter of the time
    EXPECT_NEAR(sum / samples, 0.0, 0.05);
}

TEST(RandomGenerator, OrientationFromZeroWordsIsNormalised)
{
    // Words that stay 0 give draws of 0, each mapped to -1: a normalised (-0.5, ...) quaternion.
    RandomGenerator zero(0, 0, 0);
    // Four components of -1 have length sqrt(4) = 2, and dividing by it leaves -0.5 in each.
    const Ogre::Quaternion q = zero.randomOrientation();
    EXPECT_FLOAT_EQ(q.w, -0.5f);
    EXPECT_FLOAT_EQ(q.x, -0.5f);
    EXPECT_FLOAT_EQ(q.z, -0.5f);
}

TEST(RandomGenerator, SingletonAndSharedGenerator)
{
    EXPECT_EQ(RandomGenerator::getInstance(), nullptr);
    // Without a singleton, shared() hands out a fallback object, which the free function below can
    // draw from as well.
    RandomGenerator& fallback = RandomGenerator::shared();
    EXPECT_NEAR(randomAxisBiasedDirection().length(), 1.0f, 1e-5f);
    Singleton<RandomGenerator>::create();
    EXPECT_EQ(&RandomGenerator::shared(), RandomGenerator::getInstance());
    EXPECT_NE(&RandomGenerator::shared(), &fallback);
    Singleton<RandomGenerator>::destroy();
    // The fallback outlives the singleton's whole life, so the reference taken at the start still
    // names the same object.
    EXPECT_EQ(&RandomGenerator::shared(), &fallback);
}
