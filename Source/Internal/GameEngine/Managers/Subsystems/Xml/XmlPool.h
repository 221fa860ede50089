#pragma once
// The memory of one document's parsed nodes and attributes. A parse makes one node or attribute
// for every element, attribute, text and comment; taking each from the general heap cost more
// than the parsing itself. The pool hands out pieces of a few large blocks instead and frees the
// blocks together when the document is destroyed or loads again.
//
// Nodes and attributes keep the library's interface: XmlBase's allocation functions put a small
// header before every object that says where it came from, so `delete` of a pooled object only
// runs its destructor (the pool reclaims the memory later), and of a heap object frees it.

#include <cstddef>
#include <vector>

class XmlPool
{
public:
  XmlPool() = default;
  XmlPool(const XmlPool&) = delete;
  XmlPool& operator=(const XmlPool&) = delete;
  ~XmlPool();

  // A piece of that many bytes, aligned for any node or attribute; null when no memory is left.
  void* allocate(size_t bytes) noexcept;
  // Frees every block. Nothing taken from the pool may be in use any more.
  void release() noexcept;

private:
  static constexpr size_t firstBlockSize = 4096;
  static constexpr size_t largestBlockSize = 2 * 1024 * 1024;

  std::vector<void*> blocks;
  char* next = nullptr;    // free space in the current block
  size_t left = 0;
  size_t blockSize = firstBlockSize;
};
