#include "GameEngine/Managers/Subsystems/Xml/XmlPool.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace
{
constexpr size_t alignment = alignof(void*);

// The largest blocks are placed on huge-page boundaries and marked for huge pages: a large
// document's tree is several times its text, and touching it page by page cost a third of the
// parse in page faults and TLB misses.
constexpr size_t hugePageSize = 2 * 1024 * 1024;

void* allocateBlock(size_t size) noexcept
{
  if (size < hugePageSize)
    return std::malloc(size);
  const size_t rounded = (size + hugePageSize - 1) & ~(hugePageSize - 1);
  void* block = std::aligned_alloc(hugePageSize, rounded);
#ifdef MADV_HUGEPAGE
  if (block)
    madvise(block, rounded, MADV_HUGEPAGE); // only a hint: without it the block is used as it is
#endif
  return block;
}
} // namespace

XmlPool::~XmlPool()
{
  release();
}

void* XmlPool::allocate(size_t bytes) noexcept
{
  bytes = (bytes + alignment - 1) & ~(alignment - 1);
  if (bytes > left)
  {
    // Blocks grow with the document, so that a small settings file takes one small block and a
    // large data file a few dozen.
    const size_t size = bytes > blockSize ? bytes : blockSize;
    void* block = allocateBlock(size);
    if (!block)
      return nullptr;
    try
    {
      blocks.push_back(block);
    }
    catch (const std::bad_alloc&)
    {
      std::free(block);
      return nullptr;
    }
    next = static_cast<char*>(block);
    left = size;
    if (blockSize < largestBlockSize)
      blockSize *= 2;
  }
  void* piece = next;
  next += bytes;
  left -= bytes;
  return piece;
}

void XmlPool::release() noexcept
{
  for (void* block : blocks)
    std::free(block);
  blocks.clear();
  next = nullptr;
  left = 0;
  blockSize = firstBlockSize;
}
