/*
 * Pins down how the runtime's hash table, array, reference-counted pointer, observer list and
 * matrix behave, down to exact capacities. An identity hash lets a test choose the entry a key
 * lands in, and a random run compares the table with std::map. Objects that count their own
 * destruction show when the last reference goes. That counter is shared, so a test that reads it
 * sets it to zero first.
 */
#include "HeadMountedDisplay/Kernel/ArrayData.h"
#include "HeadMountedDisplay/Kernel/ChainedHash.h"
#include "HeadMountedDisplay/Kernel/Matrix44f.h"
#include "HeadMountedDisplay/Kernel/Observer.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Keys are their own hash, so a test places entries exactly.
struct IdentityHash
{
    static uint32_t hash(int key) { return static_cast<uint32_t>(key); }
    static bool equal(int a, int b) { return a == b; }
};

typedef CVR::ChainedHash<int, int, IdentityHash> IntTable;

std::atomic<int> deletedObjects{0};

class Counted : public CVR::RefCountBase<Counted>
{
public:
    ~Counted() override { deletedObjects.fetch_add(1); }
};

} // namespace

TEST(ChainedHash, GrowsWhenAddingToSevenOfEightNotToSix)
{
    // An add compares 4 * capacity with 5 * the count before it, so a table of 8 still takes a
    // seventh entry and doubles on the eighth.
    IntTable table;
    for (int i = 0; i < 6; ++i)
        table.add(i, i);
    EXPECT_EQ(table.capacity(), 8);
    table.add(6, 6); // added while holding 6: 32 < 30 is false
    EXPECT_EQ(table.capacity(), 8);
    table.add(7, 7); // added while holding 7: 32 < 35
    EXPECT_EQ(table.capacity(), 16);
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(table.find(i), nullptr) << i;
}

TEST(ChainedHash, ChainsSurviveRemovingTheirHeadAndEntriesOfOtherChainsMove)
{
    IntTable table;
    table.add(1, 10);   // home 1
    table.add(9, 90);   // home 1: the chain's head moves to the next free entry (2)
    table.add(17, 170); // home 1 again
    table.add(2, 20);   // home 2 is taken by a member of chain 1: it moves away
    for (int key : {1, 9, 17, 2})
    {
        ASSERT_NE(table.find(key), nullptr) << key;
        EXPECT_EQ(table.find(key)->value, key * 10);
    }
    // 25 has home 1 as well (25 % 8), so the search has to walk chain 1 to its end before it can
    // say no.
    EXPECT_EQ(table.find(25), nullptr);
    EXPECT_EQ(table.find(3), nullptr);

    EXPECT_TRUE(table.remove(17)); // the newest entry heads chain 1
    EXPECT_EQ(table.find(17), nullptr);
    EXPECT_EQ(table.find(9)->value, 90) << "the successor of the removed head is still found";
    EXPECT_EQ(table.find(1)->value, 10);
    EXPECT_EQ(table.find(2)->value, 20);
    EXPECT_FALSE(table.remove(17));
    EXPECT_EQ(table.count(), 3);
    table.set(9, 99);
    EXPECT_EQ(table.find(9)->value, 99);
    EXPECT_EQ(table.count(), 3);
}

TEST(ChainedHash, AgreesWithAMapUnderRandomAddsAndRemoves)
{
    IntTable table;
    std::map<int, int> reference;
    std::mt19937 random(52);
    for (int step = 0; step < 5000; ++step)
    {
        // The keys are multiples of 8 up to 768: in a table of 8 they all have home 0, in one of
        // 16 only homes 0 and 8 are used.
        const int key = static_cast<int>(random() % 97) * 8; // many keys share a home
        if (random() % 3 == 0)
        {
            EXPECT_EQ(table.remove(key), reference.erase(key) == 1);
        }
        else
        {
            table.set(key, step);
            reference[key] = step;
        }
        ASSERT_EQ(table.count(), static_cast<int>(reference.size()));
    }
    for (const auto& item : reference)
        ASSERT_EQ(table.find(item.first)->value, item.second);
    // The capacity is rounded up to a power of two, 1000 to 1024. A key's home depends on the
    // capacity, so the entries must be placed anew and are looked up once more.
    table.setCapacity(1000);
    EXPECT_EQ(table.capacity(), 1024);
    for (const auto& item : reference)
        ASSERT_EQ(table.find(item.first)->value, item.second);
    table.clear();
    EXPECT_EQ(table.capacity(), 0);
}

TEST(ChainedHash, StringKeysAndPointerHash)
{
    CVR::ChainedHash<CVR::String, int, CVR::StringHash> names;
    names.set(CVR::String("IPD"), 1);
    names.set(CVR::String("EyeHeight"), 2);
    names.set(CVR::String("IPD"), 3);
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(*names.findValue(CVR::String("IPD")), 3);
    EXPECT_EQ(names.findValue(CVR::String("ipd")), nullptr);
    // p >> 6 is 0x48D15A, and 0x12345680 ^ 0x48D15A gives 0x127C87DA.
    const uintptr_t p = 0x12345680;
    EXPECT_EQ(CVR::PointerHash::hash(reinterpret_cast<void*>(p)), static_cast<uint32_t>(p ^ (p >> 6)));
    // 0 and 1 both give 0, so a caller cannot tell them apart by the result. 999 lies between 512
    // and 1024, hence bit 9.
    EXPECT_EQ(CVR::highestBitIndex(0), 0);
    EXPECT_EQ(CVR::highestBitIndex(1), 0);
    EXPECT_EQ(CVR::highestBitIndex(999), 9);
}

TEST(ArrayData, GrowsByAQuarterInStepsOfFour)
{
    CVR::ArrayData<int> array;
    std::vector<int> capacities;
    for (int i = 0; i < 9; ++i)
    {
        array.pushBack(i);
        capacities.push_back(array.capacity());
    }
    // Each capacity is the size plus a quarter of it, rounded up to a multiple of 4: size 4 gives
    // 5 and so 8, size 7 gives 8, size 8 gives 10 and so 12. The array therefore grows at the
    // fourth and eighth element, though these would still fit.
    const std::vector<int> expected = {4, 4, 4, 8, 8, 8, 8, 12, 12};
    EXPECT_EQ(capacities, expected);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(array[i], i);
    array.resize(2);
    EXPECT_EQ(array.capacity(), 4) << "shrinking below half reserves the new size";
    // Reserving less than the size cuts the elements off too, so the size becomes 0.
    array.reserve(0);
    EXPECT_EQ(array.size(), 0);
}

TEST(ArrayData, ReleaseAllDropsEveryReference)
{
    deletedObjects = 0;
    CVR::ArrayData<Counted*> array;
    // A new object starts with one reference, which the array takes over here and releaseAll gives
    // back.
    for (int i = 0; i < 5; ++i)
        array.pushBack(new Counted());
    array.releaseAll();
    EXPECT_EQ(deletedObjects.load(), 5);
    EXPECT_EQ(array.capacity(), 0);
}

TEST(RuntimePtr, AssignmentAddsTheNewReferenceBeforeReleasingTheOld)
{
    deletedObjects = 0;
    {
        // adopt takes over the reference that new created, while the constructor from a plain
        // pointer below adds one of its own.
        CVR::Ptr<Counted> first = CVR::Ptr<Counted>::adopt(new Counted());
        EXPECT_EQ(first->referenceCount(), 1);
        CVR::Ptr<Counted> second(first.get());
        EXPECT_EQ(first->referenceCount(), 2);
        first = first.get(); // self-assignment keeps the object
        EXPECT_EQ(deletedObjects.load(), 0);
        second.clear();
        EXPECT_EQ(first->referenceCount(), 1);
    }
    EXPECT_EQ(deletedObjects.load(), 1);
}

namespace {

typedef CVR::Delegate1<int> IntDelegate;

struct Sum
{
    int total = 0;
    void add(int value) { total += value; }
};

} // namespace

TEST(RuntimeObserver, ReleasedObserversAreSkippedAndPruned)
{
    CVR::ObserverScope<IntDelegate> subject;
    Sum first;
    Sum second;
    // The delegate holds the address of the Sum. The sums are declared before the scopes and so
    // outlive them.
    CVR::ObserverScope<IntDelegate> firstScope(IntDelegate::fromMethod<Sum, &Sum::add>(&first));
    CVR::ObserverScope<IntDelegate> secondScope(IntDelegate::fromMethod<Sum, &Sum::add>(&second));
    subject.get()->addObserver(firstScope.get());
    subject.get()->addObserver(secondScope.get());

    EXPECT_TRUE(subject.get()->notify(5));
    EXPECT_EQ(first.total, 5);
    EXPECT_EQ(second.total, 5);

    firstScope.releaseScope();
    EXPECT_TRUE(subject.get()->notify(2));
    EXPECT_EQ(first.total, 5) << "a released observer is never called again";
    EXPECT_EQ(second.total, 7);
    EXPECT_EQ(subject.get()->observerCount(), 1) << "and is dropped from the list";

    secondScope.releaseScope();
    // With no observer left to call, notify returns false.
    EXPECT_FALSE(subject.get()->notify(1));
    EXPECT_EQ(subject.get()->observerCount(), 0);
}

TEST(Matrix44f, StartsAsTheIdentity)
{
    CVR::Matrix44f matrix;
    // The diagonal of a 4 by 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}
