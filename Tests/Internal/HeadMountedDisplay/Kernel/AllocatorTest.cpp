/*
 * Checks the runtime's allocators: aligned blocks built on a plain allocation, the default
 * allocator's life in static storage, and the fallback used while none is installed.
 * RecordingAllocator stands beneath allocateAligned and freeAligned and notes the raw block, so
 * that a test can compare its bounds with what the caller got.
 */
#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// Records the raw blocks it hands out, so a test can see where an aligned block lies.
class RecordingAllocator : public CVR::Allocator
{
public:
    void* allocate(size_t size) override
    {
        if (failing)
            return nullptr;
        lastRaw = static_cast<unsigned char*>(malloc(size));
        lastSize = size;
        return lastRaw;
    }
    void* reallocate(void* block, size_t size) override { return realloc(block, size); }
    void free(void* block) override
    {
        // Kept only to be compared with the raw block; the memory behind it is gone after the next
        // line.
        freed = block;
        ::free(block);
    }

    bool failing = false;
    unsigned char* lastRaw = nullptr;
    size_t lastSize = 0;
    void* freed = nullptr;
};

struct AlignedCase
{
    size_t size;
    size_t alignment;
    size_t expectedAlignment;
};

} // namespace

TEST(RuntimeAllocator, AlignedBlocksKeepTheirOffsetWordInsideTheBlock)
{
    // Alignments below 4 are raised to 4, as the cases with 2 and 1 expect.
    const AlignedCase cases[] = {{100, 16, 16}, {8, 2, 4}, {1, 1, 4}, {64, 64, 64}, {3, 4096, 4096}};
    for (const AlignedCase& c : cases)
    {
        RecordingAllocator allocator;
        unsigned char* block = static_cast<unsigned char*>(allocator.allocateAligned(c.size, c.alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.expectedAlignment, 0u) << c.size << "/" << c.alignment;
        EXPECT_GE(block - allocator.lastRaw, 4) << "the offset word lies before the block";
        EXPECT_LE(block + c.size, allocator.lastRaw + allocator.lastSize) << "the block ends inside the raw block";
        unsigned char* raw = allocator.lastRaw;
        // freeAligned gets just the aligned pointer and has to find the raw start through the
        // offset word before it, since the underlying free accepts only the address that allocate
        // returned.
        allocator.freeAligned(block);
        EXPECT_EQ(allocator.freed, raw);
    }
}

TEST(RuntimeAllocator, AlignedAllocationFailsWhenTheUnderlyingAllocationFails)
{
    RecordingAllocator allocator;
    allocator.failing = true;
    EXPECT_EQ(allocator.allocateAligned(100, 16), nullptr);
}

TEST(RuntimeAllocator, DefaultAllocatorLivesInItsContainerUntilShutdownAndCanBeBuiltAgain)
{
    CVR::DefaultAllocator* first = CVR::DefaultAllocator::initializeInstance();
    EXPECT_EQ(first, CVR::DefaultAllocator::initializeInstance());
    void* block = first->allocateTagged(32, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    first->free(block);
    // The block is given back before this, while its allocator still exists.
    first->shutdown();
    first->shutdown(); // no container any more: nothing happens
    CVR::DefaultAllocator* again = CVR::DefaultAllocator::initializeInstance();
    EXPECT_EQ(again, first) << "the same static storage is used again";
    void* other = again->allocate(8);
    EXPECT_NE(other, nullptr);
    again->free(other);
}

TEST(RuntimeAllocator, CurrentFallsBackToTheHeapWhileNothingIsInstalled)
{
    // Has to hold first: with an allocator installed, current() would not show the fallback. It
    // also lets both current() calls below reach the same heap.
    ASSERT_EQ(CVR::Allocator::installed(), nullptr);
    void* block = CVR::Allocator::current()->allocate(16);
    EXPECT_NE(block, nullptr);
    CVR::Allocator::current()->free(block);
}
