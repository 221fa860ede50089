/*
 * Holds the process-wide allocator pointer and builds aligned blocks on top of the virtual
 * allocate and free, so a derived class need supply only the plain operations. current() looks the
 * pointer up on each call, so changing the installed allocator while blocks are out sends their
 * release to a different allocator.
 */
#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <stdlib.h>
#include <string.h>
#include <atomic>

namespace CVR {

namespace {

std::atomic<Allocator*> installedAllocator{nullptr};

} // namespace

void* Allocator::allocateTagged(size_t size, const char*, int)
{
    return allocate(size);
}

// The distance back to the raw block is kept in the 4 bytes before the aligned one. With alignment
// 16, raw 0x1008 gives 0x1010 and offset 8; raw 0x1010 moves on to 0x1020 with offset 16.
void* Allocator::allocateAligned(size_t size, size_t alignment)
{
    const size_t a = alignment > 4 ? alignment : 4;
    unsigned char* raw = static_cast<unsigned char*>(allocate(size + a));
    if (!raw)
        return nullptr;
    const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
    // The mask works only for powers of two, and the gap has room for the offset only if allocate
    // returns multiples of 4.
    uintptr_t aligned = (rawAddress + a - 1) & ~static_cast<uintptr_t>(a - 1);
    if (aligned == rawAddress)
        aligned += a; // room for the offset word in front of the block
    const uint32_t offset = static_cast<uint32_t>(aligned - rawAddress);
    unsigned char* block = reinterpret_cast<unsigned char*>(aligned);
    memcpy(block - 4, &offset, 4);
    return block;
}

// A block from plain allocate has no offset in front of it and must not come here.
void Allocator::freeAligned(void* block)
{
    if (!block)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(block);
    uint32_t offset = 0;
    memcpy(&offset, bytes - 4, 4);
    free(bytes - offset);
}

Allocator* Allocator::installed()
{
    return installedAllocator.load();
}

void Allocator::setInstalled(Allocator* allocator)
{
    installedAllocator.store(allocator);
}

Allocator* Allocator::current()
{
    if (Allocator* allocator = installedAllocator.load())
        return allocator;
    // Built in place and never destroyed, so that blocks released during process exit still find it.
    alignas(DefaultAllocator) static unsigned char storage[sizeof(DefaultAllocator)];
    // A local static is initialised once even when several threads arrive together.
    static DefaultAllocator* fallback = new (storage) DefaultAllocator();
    return fallback;
}

void* DefaultAllocator::allocate(size_t size)
{
    return ::malloc(size);
}

void* DefaultAllocator::allocateTagged(size_t size, const char*, int)
{
    return ::malloc(size);
}

void* DefaultAllocator::reallocate(void* block, size_t newSize)
{
    return ::realloc(block, newSize);
}

void DefaultAllocator::free(void* block)
{
    ::free(block);
}

} // namespace CVR
