#include "HeadMountedDisplay/Service/ServiceMemory.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"

namespace CVR
{
namespace ServiceMemory
{
// Through the runtime's allocator (its heap fallback while the runtime is not started).
void* allocate(size_t size) { return Allocator::current()->allocate(size == 0 ? 1 : size); }
void* reallocate(void* block, size_t size)
{
    return block == nullptr ? allocate(size) : Allocator::current()->reallocate(block, size == 0 ? 1 : size);
}
void free(void* block)
{
    if(block != nullptr)
        Allocator::current()->free(block);
}
} // namespace ServiceMemory
} // namespace CVR
