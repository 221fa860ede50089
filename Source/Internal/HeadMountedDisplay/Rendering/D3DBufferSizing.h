#pragma once
// How the Direct3D 10/11 buffer objects size, reuse and map their device buffers: the part of
// their data and map operations that is arithmetic on the use code, sizes and flags.

#include <cstdint>

namespace CVR { namespace CAPI {

// Buffer use codes: low byte 1 vertex, 2 index, 4 uniform (constant), 8 compute (structured,
// Direct3D 11 only); flag 0x100 read-only contents.
enum BufferUse : int
{
    BufferUseVertex = 1,
    BufferUseIndex = 2,
    BufferUseUniform = 4,
    BufferUseCompute = 8,
    BufferUseReadOnly = 0x100,
};

enum class BufferMapKind
{
    Write,
    WriteDiscard,
    WriteNoOverwrite,
};

enum class BufferDataPath
{
    UpdateInPlace,  // a non-dynamic buffer that is large enough: UpdateSubresource
    MapDiscard,     // a dynamic buffer that is large enough, with data: discarding map and copy
    KeepAsItIs,     // a dynamic buffer that is large enough, without data
    Recreate,       // no buffer, or too small: release and create anew
};

namespace D3D11 {
// Byte width the device buffer is created with: uniform and compute buffers round up to 16.
std::uint32_t bufferByteWidth(int use, std::uint32_t size);
}  // namespace D3D11

namespace D3D10 {
// Direct3D 10 has no compute buffer: only uniform buffers round up.
std::uint32_t bufferByteWidth(int use, std::uint32_t size);
}  // namespace D3D10

BufferDataPath bufferDataPath(bool exists, bool dynamic, std::uint32_t currentSize, std::uint32_t newSize,
                              bool hasData);

// Map flags: bit 0 discard, bit 2 no-overwrite (which wins).
BufferMapKind bufferMapKind(int flags);

}}  // namespace CVR::CAPI
