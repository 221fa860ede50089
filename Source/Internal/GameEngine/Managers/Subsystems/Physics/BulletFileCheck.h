#pragma once
// Checks a Bullet serialised file (".bcs") before and after Bullet's own reader takes it.
// Bullet's reader trusts the file: it reads its type description (the "DNA1" block) and its
// chunks without bounds checks, follows pointers it could not resolve, and the importer reads
// as many array elements as a shape says it has. A file is handed to Bullet only when the
// first check passes, and its shapes are converted only when the second one does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bParse
{
class btBulletFile;
}

class BulletFileCheck
{
public:
    // The header, the chunk layout and the type description, as Bullet's parser reads them:
    // true when parsing the first `size` bytes stays inside them (the buffer itself must hold
    // at least 16 zero bytes more, and start 4-byte aligned, as a new buffer does). On false,
    // `problem()` says what is wrong.
    bool checkLayout(const char* bytes, size_t size);
    // After Bullet parsed the same bytes: true when the importer can convert every shape of the
    // file without reading outside the file's data (shape kinds the game reads, array lengths
    // within their arrays, pointers that lead to chunks, no compound that holds itself).
    bool checkShapes(bParse::btBulletFile& file);
    const std::string& problem() const { return reason; }

    // Zero bytes a buffer holds after the file's bytes (Bullet's scans read a few bytes on).
    static constexpr size_t padding = 16;

private:
    struct Chunk
    {
        uint64_t oldPointer = 0;
        int32_t length = 0;
        int32_t structIndex = 0;
        int32_t count = 0;
        size_t data = 0; // offset of the chunk's data in the bytes
    };
    struct Field
    {
        int16_t type = 0;
        int16_t name = 0;
    };
    struct Struct
    {
        int16_t type = 0;
        std::vector<Field> fields;
    };
    // A type description as Bullet's parser reads it.
    struct Description
    {
        std::vector<std::string> names;
        std::vector<std::string> types;
        std::vector<int16_t> lengths;
        std::vector<Struct> structs;
    };

    bool fail(const std::string& why);
    bool readDescription(const char* bytes, size_t at, size_t end, Description& description);
    bool checkDescription(const Description& description);
    bool checkChunkStructs(const Description& description);
    bool checkShape(bParse::btBulletFile& file, const void* shape, int depth, std::vector<const void*>& open,
                    int& conversions);
    // The bytes the parsed block at the pointer holds, or -1 when no chunk's block starts there.
    long long blockSize(const void* pointer) const;

    static const Description& memoryDescription();
    static long long elementSize(const Description& description, const Field& field, int pointerSize);

    std::string reason;
    std::vector<Chunk> chunks; // the chunks Bullet's parser reads (those before the type description)
    Description file;
    const char* buffer = nullptr;
    struct Block
    {
        const void* start;
        long long size;
    };
    std::vector<Block> blocks;
};
