/*
 * Keeps shader uniform values in one byte block whose layout comes from an installed description
 * table. install must come first, since the setters look a name up in the table and then copy into
 * the block at that entry's offset. The two column-order helpers prepare row-major matrices for
 * such a copy and use no shared state.
 */
#include "HeadMountedDisplay/Rendering/UniformBlock.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <cstring>

namespace CVR { namespace CAPI {

size_t uniformBlockSize(const UniformDescription* table, int count)
{
    if (!table || count <= 0)
        return 0;
    // Only the last entry is looked at, so the table must be ordered with the entry that ends
    // furthest at its end.
    const UniformDescription& last = table[count - 1];
    return static_cast<size_t>(last.offset + last.size);
}

UniformBlock::~UniformBlock()
{
    install(nullptr, 0);
}

void UniformBlock::install(const UniformDescription* newTable, int count)
{
    if (block)
        Allocator::current()->free(block);
    block = nullptr;
    blockSize = 0;
    table = newTable;
    entryCount = newTable ? count : 0;
    const size_t size = uniformBlockSize(table, entryCount);
    if (size)
    {
        // If the allocation fails, the block stays null and its size 0, so find still works but
        // copy returns false.
        block = static_cast<unsigned char*>(Allocator::current()->allocate(size));
        if (block)
        {
            std::memset(block, 0, size);
            blockSize = size;
        }
    }
}

const UniformDescription* UniformBlock::find(const char* name) const
{
    for (int i = 0; i < entryCount; ++i)
        if (std::strcmp(table[i].name, name) == 0)
            return &table[i];
    return nullptr;
}

bool UniformBlock::copy(const UniformDescription* entry, const void* values, size_t bytes)
{
    if (!entry || !block)
        return false;
    const size_t offset = static_cast<size_t>(entry->offset);
    if (offset >= blockSize)
        return false;
    // A value longer than the space left (a matrix written over a shorter last variable) is cut
    // at the block's end rather than written past it.
    if (bytes > blockSize - offset)
        bytes = blockSize - offset;
    std::memcpy(block + offset, values, bytes);
    return true;
}

bool UniformBlock::setUniform(const char* name, int floatCount, const float* values)
{
    if (floatCount < 0)
        return false;
    return copy(find(name), values, static_cast<size_t>(floatCount) * 4);
}

bool UniformBlock::setUniformVariable(const char* name, const void* values)
{
    const UniformDescription* entry = find(name);
    // The caller's buffer must hold at least the entry's size in bytes, because that size decides
    // how much is read.
    return entry && copy(entry, values, static_cast<size_t>(entry->size));
}

void columnOrder4x4(const float rowMajor[16], float out[16])
{
    // Element (1, 3), at index 7 of the row-major input, lands at index 13 of the output.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[4 * c + r] = rowMajor[4 * r + c];
}

void columnOrder3x4(const float rowMajor[16], float out[12])
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            out[4 * c + r] = rowMajor[4 * r + c];
}

}}  // namespace CVR::CAPI
