#pragma once
// Heap blocks of the service link (message buffers, stream storage, received-byte leftovers).

#include <cstddef>

namespace CVR
{
namespace ServiceMemory
{
void* allocate(size_t size);
void* reallocate(void* block, size_t size);
void free(void* block);
} // namespace ServiceMemory
} // namespace CVR
