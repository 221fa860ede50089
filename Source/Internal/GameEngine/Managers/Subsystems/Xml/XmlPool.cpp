#include "GameEngine/Managers/Subsystems/Xml/XmlPool.h"

#include <cstdlib>
#include <new>

namespace
{
constexpr size_t alignment = alignof(void*);
}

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
    void* block = std::malloc(size);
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
