/*
 * Works out buffer sizes and the choice between reusing, mapping and recreating from plain numbers
 * and flags, without touching a device.
 */
#include "HeadMountedDisplay/Rendering/D3DBufferSizing.h"

namespace CVR { namespace CAPI {

namespace {

std::uint32_t roundUpTo16(std::uint32_t size)
{
    // Adding 15 and clearing the low four bits turns 20 into 32 and leaves 32 as it is.
    return (size + 15u) & ~15u;
}

}  // namespace

namespace D3D11 {
std::uint32_t bufferByteWidth(int use, std::uint32_t size)
{
    // The mask drops the read-only flag, so 0x104 still counts as uniform.
    const int kind = use & 0xFF;
    return kind == BufferUseUniform || kind == BufferUseCompute ? roundUpTo16(size) : size;
}
}  // namespace D3D11

namespace D3D10 {
std::uint32_t bufferByteWidth(int use, std::uint32_t size)
{
    return (use & 0xFF) == BufferUseUniform ? roundUpTo16(size) : size;
}
}  // namespace D3D10

BufferDataPath bufferDataPath(bool exists, bool dynamic, std::uint32_t currentSize, std::uint32_t newSize,
                              bool hasData)
{
    // Tested first because the later answers assume a buffer that is large enough; an equal or
    // smaller size keeps the existing one.
    if (!exists || newSize > currentSize)
        return BufferDataPath::Recreate;
    if (!dynamic)
        return BufferDataPath::UpdateInPlace;
    return hasData ? BufferDataPath::MapDiscard : BufferDataPath::KeepAsItIs;
}

BufferMapKind bufferMapKind(int flags)
{
    if (flags & 4)
        return BufferMapKind::WriteNoOverwrite;
    if (flags & 1)
        return BufferMapKind::WriteDiscard;
    return BufferMapKind::Write;
}

}}  // namespace CVR::CAPI
