/*
 * Produces repeatable random numbers from three words of state and shapes them into integers,
 * ranges, vectors and rotations. Every result advances the same state, so the number and order of
 * draws in each method are part of the sequence: changing either alters all later values for the
 * same starting words.
 */
#include "GameEngine/Foundation/RandomGenerator.h"

#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/LogManager.h"

#include <OgreMath.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

RandomGenerator::RandomGenerator()
{
    seedFromTime();
}

RandomGenerator::RandomGenerator(uint32_t a, uint32_t b, uint32_t c) : a(a), b(b), c(c)
{
}

RandomGenerator* RandomGenerator::getInstance()
{
    return Singleton<RandomGenerator>::instance;
}

void RandomGenerator::seedFromTime()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    a = static_cast<uint32_t>(std::rand());
    b = static_cast<uint32_t>(std::rand());
    // The constant has its top bit set and rand() is never negative, so c, and through the two
    // lines below b and a, cannot be zero.
    c = static_cast<uint32_t>(std::rand()) ^ 0xBEBECAFEu;
    b ^= c;
    a ^= b;
    advance();
}

void RandomGenerator::setWords(uint32_t newA, uint32_t newB, uint32_t newC)
{
    // Three zero words would stay zero through every step, so at least one must be nonzero.
    a = newA;
    b = newB;
    c = newC;
}

uint32_t RandomGenerator::advance()
{
    // Each line uses the words just changed above it, so the order matters; unsigned arithmetic
    // wraps by design.
    a = (a - b - c) ^ (c >> 13);
    b = (b - c - a) ^ (a << 8);
    c = (c - a - b) ^ (b >> 13);
    a = (a - b - c) ^ (c >> 12);
    b = (b - c - a) ^ (a << 16);
    c = (c - a - b) ^ (b >> 5);
    a = (a - b - c) ^ (c >> 3);
    b = (b - c - a) ^ (a << 10);
    c = (c - a - b) ^ (b >> 15);
    return c;
}

uint32_t RandomGenerator::draw()
{
    advance();
    return advance();
}

float RandomGenerator::unitFloat(uint32_t word)
{
    // The largest words round up to 2^32 in single precision, so exactly 1 can occur.
    return static_cast<float>(static_cast<double>(word)) * 2.3283064e-10f;
}

// The span is taken in 64 bits so that the full int range (2^32 values) neither overflows
// nor divides by zero; a reversed range answers min.
int RandomGenerator::getInt(int min, int max)
{
    // Stepped before the range check, so a reversed range also moves the sequence on.
    const uint32_t value = advance();
    if (max < min)
    {
        logLine("RandomGenerator::getInt: maximum " + std::to_string(max) + " below minimum " +
                std::to_string(min) + ", returning the minimum");
        return min;
    }
    // For -2 to 3 the span is 6, and a value of 10 gives -2 + 4 = 2.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min)) + 1u;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(value % span));
}

float RandomGenerator::uniform(float low, float high)
{
    return unitFloat(draw()) * (high - low) + low;
}

float RandomGenerator::centredValue(float low, float high)
{
    const float u1 = unitFloat(draw());
    const float u2 = unitFloat(draw());
    const float u3 = unitFloat(draw());
    const float half = (high - low) * 0.5f;
    // The product of u1 and u2 is usually small and pulls the result to the middle: over [0, 3],
    // draws of 0.5, 0.5 and 1 give 1.875.
    return u2 * u1 * (2.0f * u3 - 1.0f) * half + (half + low);
}

Ogre::Vector3 RandomGenerator::randomVector(float h)
{
    // Separate statements fix the draw order, which constructor arguments would leave open.
    const float z = unitFloat(draw()) * 2.0f * h - h;
    const float y = unitFloat(draw()) * 2.0f * h - h;
    const float x = unitFloat(draw()) * 2.0f * h - h;
    return Ogre::Vector3(x, y, z);
}

Ogre::Vector3 RandomGenerator::randomDirection()
{
    Ogre::Vector3 direction = randomVector(1.0f);
    if (direction.length() > 0.0f)
        direction /= direction.length();
    return direction;
}

Ogre::Vector3 RandomGenerator::axisBiasedDirection()
{
    // Coordinates are mostly near 0, so one often dominates after normalising.
    const float x = centredValue(-1.0f, 1.0f);
    const float y = centredValue(-1.0f, 1.0f);
    const float z = centredValue(-1.0f, 1.0f);
    Ogre::Vector3 direction(x, y, z);
    if (direction.length() > 0.0f)
        direction /= direction.length();
    return direction;
}

Ogre::Quaternion RandomGenerator::randomOrientation()
{
    const float z = unitFloat(draw()) * 2.0f - 1.0f;
    const float y = unitFloat(draw()) * 2.0f - 1.0f;
    const float x = unitFloat(draw()) * 2.0f - 1.0f;
    const float w = unitFloat(draw()) * 2.0f - 1.0f;
    // Avoids dividing by a zero norm.
    if (w == 0.0f && x == 0.0f && y == 0.0f && z == 0.0f)
        return Ogre::Quaternion::IDENTITY;
    const float norm = std::sqrt(w * w + x * x + y * y + z * z);
    return Ogre::Quaternion(w / norm, x / norm, y / norm, z / norm);
}

RandomGenerator& RandomGenerator::shared()
{
    if (RandomGenerator* generator = getInstance())
        return *generator;
    // Seeded on first use, with a sequence separate from the singleton's.
    static RandomGenerator fallback;
    return fallback;
}

Ogre::Vector3 randomAxisBiasedDirection()
{
    return RandomGenerator::shared().axisBiasedDirection();
}
