#pragma once
// Named shared memory of the display service: each device's sensor-state block and the
// render-focus record, opened (or created) through the factory and kept mapped as long as a
// reference to the SharedMemory object exists.

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Kernel/SystemSingleton.h"

#include <cstdint>

namespace CVR
{
enum SharedMemoryOpenMode : int32_t
{
    SharedMemoryCreateOnly = 0,
    SharedMemoryOpenOnly = 1,
    SharedMemoryOpenOrCreate = 2,
};

enum SharedMemoryAccess : int32_t
{
    SharedMemoryReadOnly = 0,
    SharedMemoryReadWrite = 1,
};

struct SharedMemoryParameters
{
    const char* name = nullptr;
    uint32_t size = 0;
    int32_t openMode = SharedMemoryOpenOnly;
    int32_t rights = 1;   // of other users on a created block: 1 read and write, else read only
    int32_t access = SharedMemoryReadOnly;
};

class SharedMemory : public RefCountBase<SharedMemory>
{
public:
    SharedMemory(uint32_t size, void* data, uint64_t mappedBytes, int descriptor = -1);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    uint32_t getSize() const { return size; }
    void* getData() const { return data; }
    // The open object behind the mapping (-1 for none). Whoever reads a block another process
    // may shrink reads through it (pread): a shrunk block then reads short instead of faulting.
    int getDescriptor() const { return descriptor; }

private:
    uint32_t size;
    void* data;
    uint64_t mappedBytes;
    int descriptor;
};

class SharedMemoryFactory : public SystemSingletonBase<SharedMemoryFactory>, public NewOverrideBase
{
public:
    SharedMemoryFactory();
    ~SharedMemoryFactory() override;

    // None when the name is absent or unusable, the size is 0 or beyond the largest block, or
    // the block cannot be opened or is smaller than the size asked for.
    Ptr<SharedMemory> open(const SharedMemoryParameters& parameters);
    void onSystemStop() override;

    // A name the service may give us: 1 to 200 characters of letters, digits, '_', '-' and '.',
    // optionally after one leading '/'.
    static bool isValidName(const char* name, uint32_t length);
    // The largest block this runtime maps.
    static constexpr uint32_t maximumSize = 1024 * 1024;
};

namespace Win32
{
// Keeps the render-focus record open and reads which window holds the render focus.
class RenderFocusReader : public SystemSingletonBase<RenderFocusReader>, public NewOverrideBase
{
public:
    RenderFocusReader();
    ~RenderFocusReader() override;

    uint32_t getFocusWindow();
    void onSystemStop() override;

private:
    Ptr<SharedMemory> mapping;
    bool needsReopen = false;
};
} // namespace Win32

} // namespace CVR
