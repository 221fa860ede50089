#include "HeadMountedDisplay/Service/ServiceMemory.h"

#include <cstdlib>

namespace CVR
{
namespace ServiceMemory
{
void* allocate(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void* reallocate(void* block, size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void free(void* block) { std::free(block); }
} // namespace ServiceMemory
} // namespace CVR
