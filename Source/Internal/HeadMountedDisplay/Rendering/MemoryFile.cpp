/*
 * Serves reads and seeks from a caller-owned block of memory. All movement goes through one
 * position, which read, skipBytes and seek hold between 0 and the length. The block must outlive
 * the object, and closing only marks the file invalid.
 */
#include "HeadMountedDisplay/Rendering/MemoryFile.h"

#include <cstring>

namespace CVR {

MemoryFile::MemoryFile(const uint8_t* data, int length)
    : data(data), dataLength(data && length > 0 ? length : 0), valid(data != nullptr && length >= 1)
{
}

int MemoryFile::read(uint8_t* destination, int count)
{
    if (count > dataLength - position)
        count = dataLength - position;
    if (count > 0)
    {
        std::memcpy(destination, data + position, static_cast<size_t>(count));
        position += count;
    }
    return count;
}

int MemoryFile::skipBytes(int count)
{
    // The move is cut at both ends and the distance really moved is returned: from position 10, a
    // skip of -20 returns -10.
    if (count > dataLength - position)
        count = dataLength - position;
    if (count < -position)
        count = -position;
    position += count;
    return count;
}

int MemoryFile::seek(int offset, int origin)
{
    long long target;
    switch (origin)
    {
    case seekStart: target = offset; break;
    case seekCurrent: target = static_cast<long long>(position) + offset; break;
    // An offset from the end counts backwards: 10 in a 100-byte block gives position 90.
    case seekEnd: target = static_cast<long long>(dataLength) - offset; break;
    default: return position;
    }
    if (target < 0)
        target = 0;
    if (target > dataLength)
        target = dataLength;
    position = static_cast<int>(target);
    return position;
}

int64_t MemoryFile::seek64(int64_t offset, int origin)
{
    return seek(static_cast<int>(offset), origin);
}

bool MemoryFile::close()
{
    valid = false;
    return false;
}

}  // namespace CVR
