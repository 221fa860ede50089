#pragma once
// The game's own random generator, which every subsystem draws from: three 32-bit words mixed
// by nine subtract-subtract-xor-shift rounds per step; the current value is always the third
// word. A singleton, seeded once at creation from the calendar time. Logic thread only.

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>

class RandomGenerator
{
public:
    // Seeds from the calendar time.
    RandomGenerator();
    // Starts from the given words as they are (no step): a fixed sequence for tests and replays.
    RandomGenerator(uint32_t a, uint32_t b, uint32_t c);

    static RandomGenerator* getInstance();
    // The singleton, or a generator of this module's own while the singleton does not exist
    // (before start-up, after shutdown), so that helpers never dereference null.
    static RandomGenerator& shared();

    void seedFromTime();
    void setWords(uint32_t a, uint32_t b, uint32_t c);
    uint32_t getA() const { return a; }
    uint32_t getB() const { return b; }
    uint32_t getC() const { return c; }

    // One mix step; returns the new value.
    uint32_t advance();

    // min + (value mod (max - min + 1)) after one step; min (logged) when max is below min.
    int getInt(int min, int max);
    // A value in [a, b] after one draw (two steps).
    float uniform(float a, float b);
    // A value in [a, b] that gathers around the middle (three draws).
    float centredValue(float a, float b);
    // Each coordinate uniform in [-h, h].
    Ogre::Vector3 randomVector(float h);
    // randomVector(1) normalised when its length is above 0.
    Ogre::Vector3 randomDirection();
    // A unit direction that favours the axes (three centred values over [-1, 1]).
    Ogre::Vector3 axisBiasedDirection();
    // A random unit quaternion.
    Ogre::Quaternion randomOrientation();

    // A random word as a float in [0, 1]: the word times 2^-32 in single precision.
    static float unitFloat(uint32_t word);

private:
    // Two steps; returns the value.
    uint32_t draw();

    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
};

// RandomGenerator::axisBiasedDirection of the singleton.
Ogre::Vector3 randomAxisBiasedDirection();
