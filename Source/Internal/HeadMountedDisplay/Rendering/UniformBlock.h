#pragma once
// A shader's uniform values kept by name in one block of bytes, laid out by the shader's uniform
// description (name, type, byte offset, size): the GL and Direct3D shader objects share this.

#include <cstddef>

namespace CVR { namespace CAPI {

struct UniformDescription
{
    const char* name;
    int type;  // always 0
    int offset;
    int size;
};

class UniformBlock
{
public:
    UniformBlock() = default;
    ~UniformBlock();
    UniformBlock(const UniformBlock&) = delete;
    UniformBlock& operator=(const UniformBlock&) = delete;

    // Installs a description table (not copied: it lives as long as the program's data) and a
    // zeroed block of the size it describes; null frees the block.
    void install(const UniformDescription* table, int count);

    // Copies count floats to the named entry; false when no entry has that exact name. The
    // copy is held to the block's end.
    bool setUniform(const char* name, int floatCount, const float* values);
    // Copies the entry's own size in bytes.
    bool setUniformVariable(const char* name, const void* values);

    const unsigned char* data() const { return block; }
    size_t size() const { return blockSize; }
    const UniformDescription* find(const char* name) const;

private:
    bool copy(const UniformDescription* entry, const void* values, size_t bytes);

    unsigned char* block = nullptr;
    size_t blockSize = 0;
    const UniformDescription* table = nullptr;
    int entryCount = 0;
};

// The block size a description gives: its last entry's offset plus size.
size_t uniformBlockSize(const UniformDescription* table, int count);

// Uniform matrices of the shader sets from a row-major matrix: all 16 elements column after
// column (element (r, c) at 4c + r), or the first three columns (12 values).
void columnOrder4x4(const float rowMajor[16], float out[16]);
void columnOrder3x4(const float rowMajor[16], float out[12]);

}}  // namespace CVR::CAPI
