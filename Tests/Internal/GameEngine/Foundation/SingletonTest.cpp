/*
 * Drives Singleton<T> through create() and destroy() with probe types that count what happens to
 * them. Misuse shows up as a platform message box, which the fixture replaces with a listener that
 * collects captions and texts. Counters and instance pointers are static and outlive a test, so
 * the fixture zeroes Probe's counts and destroys a Probe left behind.
 */
#include "GameEngine/Foundation/Singleton.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
struct Probe
{
    static inline int constructed = 0;
    static inline int destroyed = 0;
    static inline bool instanceSetDuringDestructor = false;
    Probe() { ++constructed; }
    ~Probe()
    {
        ++destroyed;
        // True only if the singleton still points at this object while its destructor runs.
        instanceSetDuringDestructor = Singleton<Probe>::instance == this;
    }
};

// A type with its own allocation, as the physics manager has (aligned storage).
struct alignas(16) AlignedProbe
{
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // SetUp() leaves these two counts alone, so a second test using this type would have to reset
    // them.
    static inline int allocations = 0;
    static inline int releases = 0;
};
}

template <>
struct SingletonAllocation<AlignedProbe>
{
    static AlignedProbe* construct()
    {
        ++AlignedProbe::allocations;
        return new (std::align_val_t(16)) AlignedProbe();
    }
    static void destruct(AlignedProbe* object)
    {
        ++AlignedProbe::releases;
        // Storage from aligned new must go back through the aligned operator delete, so the
        // destructor is called explicitly first.
        object->~AlignedProbe();
        ::operator delete(object, std::align_val_t(16));
    }
};

namespace
{

class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Probe::constructed = Probe::destroyed = 0;
        // The listener captures this fixture, so TearDown() must remove it before the fixture goes
        // away.
        Platform::setMessageBoxListener([this](const std::string& caption, const std::string& text) {
            captions.push_back(caption);
            messages.push_back(text);
        });
    }
    void TearDown() override
    {
        Platform::setMessageBoxListener(nullptr);
        // Destroying an empty singleton would count as misuse, so only an object left by a
        // sequence such as "cc" is removed.
        if (Singleton<Probe>::instance)
            Singleton<Probe>::destroy();
    }
    std::vector<std::string> captions;
    std::vector<std::string> messages;
};
}

TEST_F(SingletonTest, CreateDestroySequencesReportMisuseAndChangeNothing)
{
    const std::string created = "Singleton already created. FIX IMMEDIATELY";
    const std::string missing = "Singleton already destroyed or never created. FIX IMMEDIATELY";
    struct Case
    {
        const char* operations;  // c = create, d = destroy
        std::vector<std::string> messages;
        int constructed;
        int destroyed;
        bool existsAfter;
    };
    // In "cccdd" the first create builds the object, the next two report it as existing, the first
    // destroy removes it and the second reports it missing: three messages, one construction, one
    // destruction.
    const Case cases[] = {
        {"cd", {}, 1, 1, false},
        {"cc", {created}, 1, 0, true},
        {"cdd", {missing}, 1, 1, false},
        {"d", {missing}, 0, 0, false},
        {"cdcd", {}, 2, 2, false},
        {"cccdd", {created, created, missing}, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operations);
        SetUp();
        captions.clear();
        messages.clear();
        Probe* first = nullptr;
        for (const char* op = c.operations; *op; ++op)
        {
            if (*op == 'c')
            {
                Singleton<Probe>::create();
                if (!first)
                    first = Singleton<Probe>::instance;
                // After a destroy, a new object may have another address, so the comparison stops
                // there.
                if (first && Probe::destroyed == 0)
                {
                    EXPECT_EQ(Singleton<Probe>::instance, first);  // a second create keeps the first object
                }
            }
            else
            {
                Singleton<Probe>::destroy();
            }
        }
        EXPECT_EQ(messages, c.messages);
        for (const std::string& caption : captions)
            EXPECT_EQ(caption, "Assertion failed in Singleton");
        EXPECT_EQ(Probe::constructed, c.constructed);
        EXPECT_EQ(Probe::destroyed, c.destroyed);
        EXPECT_EQ(Singleton<Probe>::instance != nullptr, c.existsAfter);
        // Empties the singleton again, so the next sequence starts with no object.
        TearDown();
    }
}

TEST_F(SingletonTest, PointerIsClearedOnlyAfterTheDestructor)
{
    Singleton<Probe>::create();
    Singleton<Probe>::destroy();
    EXPECT_TRUE(Probe::instanceSetDuringDestructor);
    EXPECT_EQ(Singleton<Probe>::instance, nullptr);
}

TEST_F(SingletonTest, SpecialisedAllocationIsUsedForCreateAndDestroy)
{
    Singleton<AlignedProbe>::create();
    ASSERT_NE(Singleton<AlignedProbe>::instance, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(Singleton<AlignedProbe>::instance) % 16, 0u);
    Singleton<AlignedProbe>::destroy();
    // The second call finds nothing to destroy: it adds the one message and must not reach
    // destruct() again.
    Singleton<AlignedProbe>::destroy();
    EXPECT_EQ(AlignedProbe::allocations, 1);
    EXPECT_EQ(AlignedProbe::releases, 1);
    EXPECT_EQ(messages.size(), 1u);
}
