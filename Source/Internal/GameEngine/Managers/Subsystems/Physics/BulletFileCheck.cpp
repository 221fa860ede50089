/*
 * Tests whether a serialized Bullet file has the layout, types and collision shapes that the game
 * reads. checkLayout comes first and works on the raw bytes: it walks the chunks, reads the file's
 * type description and compares it with the one of this build. checkShapes comes after Bullet has
 * parsed the same bytes; it uses the chunks and types that checkLayout stored to learn the size of
 * each block in memory, and then follows the shapes through those blocks. The first failed test
 * ends the check and leaves its text in reason.
 */
#include "GameEngine/Managers/Subsystems/Physics/BulletFileCheck.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConeShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btMultiSphereShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletFileLoader/bDNA.h>
#include <BulletFileLoader/btBulletFile.h>
#include <LinearMath/btSerializer.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace
{
// The game reads files written with this machine's 8-byte pointers, as its own tools write them.
static_assert(sizeof(void*) == 8, "Bullet files are read with 8-byte pointers");
// Compared with half the length of the file's "ListBase" struct, which consists of two pointers.
constexpr long long pointerSize = 8;
// Six letters, then marks for the pointer size at byte 7 and the byte order at byte 8, and three
// version digits from byte 9.
constexpr size_t headerSize = 12;
// Chunk header: code, length, old pointer, struct index, element count.
constexpr size_t chunkHeaderSize = 24;
// No array of the file is converted into more bytes than this.
constexpr long long largestBlock = 1 << 28;
// The importer converts a compound's children recursively, a child met twice twice over.
constexpr int largestNesting = 16;
// A shape shared by two compounds counts once for each, so this limits the conversion work and not
// the number of shapes stored.
constexpr int mostConversions = 4096;

// Copied with memcpy because a position in the file need not be aligned for the type. The bytes
// are taken in the machine's order, which is why checkLayout accepts only the little-endian mark.
int32_t readInt(const char* at)
{
    int32_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

int16_t readShort(const char* at)
{
    int16_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

uint64_t readPointer(const char* at)
{
    uint64_t value = 0;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

// Rounds up to a multiple of 4: 13 gives 16 and 16 stays 16. The result can lie past the end of
// the data, so what follows goes through tagAt, which tests for that.
size_t alignedUp(size_t at)
{
    return (at + 3) & ~size_t(3);
}

bool tagAt(const char* bytes, size_t at, size_t end, const char* tag)
{
    // The positions are unsigned: without the first test, a position past the end would make the
    // difference wrap to a huge number.
    const size_t length = std::strlen(tag);
    return end >= at && end - at >= length && std::memcmp(bytes + at, tag, length) == 0;
}

// Every place where the tag begins in the bytes.
std::vector<size_t> findAll(const char* bytes, size_t size, const char* tag)
{
    std::vector<size_t> found;
    const size_t length = std::strlen(tag);
    // Adding the length, rather than subtracting it from the size, keeps data shorter than the tag
    // from wrapping round; it simply gives no match.
    for (size_t at = 0; at + length <= size; ++at)
        if (std::memcmp(bytes + at, tag, length) == 0)
            found.push_back(at);
    return found;
}

// The number of elements a field name declares ("m_floats[4]" 4, "m_el[3][4]" 12), read the
// way Bullet's parser reads it, a malformed bracket included. Numbers saturate instead of
// wrapping, so that a huge count stays huge.
long long arrayLength(const std::string& name)
{
    const char* text = name.c_str();
    // Needs a name of at least one character; checkDescription turns empty names away before it
    // asks for a length.
    const char* last = text + name.size() - 1;
    const char* bracket = std::strchr(text, '[');
    if (!bracket)
        return 1;
    // Reads the digits behind the bracket that the pointer stands on and moves the pointer along,
    // so the search for a second bracket starts after the first number.
    auto number = [&last](const char*& at, bool& ok) {
        long long value = 0;
        ok = true;
        // The name's last character is not read as a digit. In "m_floats[4]" it is the closing
        // bracket, while the cut-off "m_floats[4" gives 0.
        while (++at < last)
        {
            if (*at == ']')
                break;
            if (*at < '0' || *at > '9')
            {
                ok = false;
                break;
            }
            // Capped after each digit, so the multiplication by 10 stays small, and two capped
            // numbers multiply to 1 << 60, which a long long holds.
            value = std::min(value * 10 + (*at - '0'), 1LL << 30);
        }
        return value;
    };
    bool ok = true;
    const long long first = number(bracket, ok);
    // A bad first bracket counts as no array at all, while a bad second one leaves the first
    // number standing: "m_a[x]" gives 1 and "m_a[3][x]" gives 3.
    if (!ok)
        return 1;
    bracket = std::strchr(bracket, '[');
    if (!bracket)
        return first;
    const long long second = number(bracket, ok);
    return ok ? first * second : first;
}

// The compound's struct sets the alignment asked of every shape and child array, whatever kind the
// shape is.
bool isAligned(const void* data)
{
    return reinterpret_cast<uintptr_t>(data) % alignof(btCompoundShapeData) == 0;
}

// Needs a non-empty name. For a name of one character the second read meets the string's closing
// zero.
bool isPointerName(const std::string& name)
{
    return name[0] == '*' || name[1] == '*';
}

// The sizes Bullet's element conversion assumes for the basic types it converts.
const std::map<std::string, int>& convertedTypeSizes()
{
    // checkDescription takes these as lower limits: a file that gives "float" 2 bytes is refused.
    static const std::map<std::string, int> sizes{{"char", 1}, {"short", 2}, {"ushort", 2}, {"int", 4},
                                                 {"long", 4},  {"float", 4}, {"double", 8}};
    return sizes;
}

// The structs the shapes the game reads are written with, and their arrays.
const std::set<std::string>& readableStructs()
{
    // Looked up for the struct a chunk itself is made of. Structs nested inside it, such as
    // btCollisionShapeData, need not be listed.
    static const std::set<std::string> names{
        "btConvexInternalShapeData", "btCapsuleShapeData",     "btCylinderShapeData", "btConeShapeData",
        "btMultiSphereShapeData",    "btConvexHullShapeData",  "btCompoundShapeData", "btStaticPlaneShapeData",
        "btPositionAndRadius",       "btVector3FloatData",     "btVector3DoubleData", "btCompoundShapeChildData"};
    return names;
}
}

// Gives false back so that a test can store its text and leave in one statement.
bool BulletFileCheck::fail(const std::string& why)
{
    reason = why;
    return false;
}

// The bytes a field takes inside its struct. With 8-byte pointers "*m_a[2]" takes 16 whatever it
// points to, and "m_floats[4]" of a 4-byte type takes 16 too. The field's two indexes must have
// been tested against their tables before.
long long BulletFileCheck::elementSize(const Description& description, const Field& field, int pointer)
{
    const std::string& name = description.names[static_cast<size_t>(field.name)];
    const long long count = arrayLength(name);
    return (isPointerName(name) ? pointer : description.lengths[static_cast<size_t>(field.type)]) * count;
}

// Read on the first call and kept, by the same readDescription that reads the file's tables.
const BulletFileCheck::Description& BulletFileCheck::memoryDescription()
{
    // Bullet's own description of the structs as this build lays them out.
    static const Description description = [] {
        std::vector<char> copy(sBulletDNAstr64, sBulletDNAstr64 + sBulletDNAlen64);
        Description read;
        // A check object of its own receives any failure text, so the reason of the file being
        // checked is not disturbed.
        BulletFileCheck check;
        check.readDescription(copy.data(), 0, copy.size(), read);
        return read;
    }();
    return description;
}

// Reads names, types, type lengths and structs in the one order they may stand in, testing the
// bytes left before each read. Whether the numbers make sense together is left to
// checkDescription.
bool BulletFileCheck::readDescription(const char* bytes, size_t at, size_t end, Description& description)
{
    // Reads a count and that many zero-ended strings, then moves on to the next multiple of 4.
    // Names and types are stored alike and share it.
    auto strings = [&](std::vector<std::string>& into, const char* what) {
        if (end - at < 4)
            return fail(std::string("the ") + what + " count is cut off");
        const int32_t count = readInt(bytes + at);
        at += 4;
        // Each string takes at least its closing zero, so a count above the bytes left cannot be
        // right.
        if (count < 0 || static_cast<size_t>(count) > end - at)
            return fail(std::string("the ") + what + " count is out of range");
        for (int32_t i = 0; i < count; ++i)
        {
            const void* zero = std::memchr(bytes + at, 0, end - at);
            if (!zero)
                return fail(std::string("a ") + what + " runs past the type description");
            const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - (bytes + at));
            into.emplace_back(bytes + at, length);
            at += length + 1;
        }
        at = alignedUp(at);
        return true;
    };
    if (!tagAt(bytes, at, end, "SDNANAME"))
        return fail("the type description does not begin with its names");
    at += 8;
    if (!strings(description.names, "name"))
        return false;
    if (!tagAt(bytes, at, end, "TYPE"))
        return fail("the type names are not where they belong");
    at += 4;
    if (!strings(description.types, "type"))
        return false;
    if (!tagAt(bytes, at, end, "TLEN"))
        return fail("the type lengths are not where they belong");
    at += 4;
    const size_t typeCount = description.types.size();
    if (end - at < 2 * typeCount)
        return fail("the type lengths are cut off");
    for (size_t i = 0; i < typeCount; ++i, at += 2)
        description.lengths.push_back(readShort(bytes + at));
    // An odd number of 2-byte lengths is followed by 2 bytes of padding: 5 types take 12 bytes.
    if (typeCount % 2 == 1)
        at += 2;
    // The tag and the count behind it are tested together, because the count is read 4 bytes in.
    if (!tagAt(bytes, at, end, "STRC") || end - at < 8)
        return fail("the structs are not where they belong");
    const int32_t structCount = readInt(bytes + at + 4);
    at += 8;
    if (structCount < 0)
        return fail("the struct count is negative");
    // The count has no upper test of its own: each struct needs at least 4 bytes, so a count that
    // is too large fails as soon as the bytes run out.
    for (int32_t i = 0; i < structCount; ++i)
    {
        if (end - at < 4)
            return fail("a struct runs past the type description");
        Struct read;
        read.type = readShort(bytes + at);
        const int16_t fieldCount = readShort(bytes + at + 2);
        // A struct takes 4 bytes for its type and field count and 4 more for each field, so one
        // with 3 fields takes 16.
        at += 4;
        if (fieldCount < 0 || end - at < 4 * static_cast<size_t>(fieldCount))
            return fail("a struct runs past the type description");
        for (int16_t f = 0; f < fieldCount; ++f, at += 4)
            read.fields.push_back({readShort(bytes + at), readShort(bytes + at + 2)});
        description.structs.push_back(std::move(read));
    }
    return true;
}

// The order matters: names and indexes are tested first, because the sums and comparisons further
// down use them without testing again.
bool BulletFileCheck::checkDescription(const Description& description)
{
    const size_t typeCount = description.types.size();
    const size_t nameCount = description.names.size();
    for (const std::string& name : description.names)
    {
        // Bullet reads a name's second byte, and sizes "x*..." names as pointers that it then
        // walks as structs.
        if (name.empty() || (name[0] != '*' && name[1] == '*'))
            return fail("a field name is empty or malformed");
    }
    // Types are matched with this build's by name, so one name has to mean one type. Duplicates
    // make the set smaller than the table.
    if (std::set<std::string>(description.types.begin(), description.types.end()).size() != typeCount)
        return fail("a type name appears twice");
    std::set<int16_t> structTypes;
    for (const Struct& s : description.structs)
    {
        if (s.type < 0 || static_cast<size_t>(s.type) >= typeCount)
            return fail("a struct's type is outside the type table");
        // checkChunkStructs keeps one struct for each type and relies on this.
        if (!structTypes.insert(s.type).second)
            return fail("two structs describe one type");
        // With a length of 0, the size that checkLayout works out for a chunk would be 0 for any
        // element count and would fit every chunk.
        if (description.lengths[static_cast<size_t>(s.type)] <= 0)
            return fail("a struct has no length");
        for (const Field& field : s.fields)
            if (field.type < 0 || static_cast<size_t>(field.type) >= typeCount || field.name < 0 ||
                static_cast<size_t>(field.name) >= nameCount)
                return fail("a struct field's type or name is outside its table");
    }
    // The pointer size comes from the first "ListBase" struct, as Bullet takes it.
    long long pointer = 0;
    // A length of 16 gives 8. Without such a struct the value stays 0 and the next test fails.
    for (const Struct& s : description.structs)
        if (!pointer && description.types[static_cast<size_t>(s.type)] == "ListBase")
            pointer = description.lengths[static_cast<size_t>(s.type)] / 2;
    if (pointer != pointerSize)
        return fail("the type description's pointer size is not this machine's");
    // Struct lengths were tested above; this pass covers the basic types as well. Zero is allowed
    // for a type without a struct.
    for (int16_t length : description.lengths)
        if (length < 0)
            return fail("a type length is negative");
    // Types numbered below the first struct's count as basic; from that number on, a field held by
    // value needs a struct for its type.
    const int16_t firstStructType = description.structs.empty() ? 0 : description.structs.front().type;
    for (const Struct& s : description.structs)
    {
        long long sum = 0;
        for (const Field& field : s.fields)
        {
            const std::string& name = description.names[static_cast<size_t>(field.name)];
            if (arrayLength(name) < 1)
                return fail("a field is an array of no elements");
            sum += elementSize(description, field, static_cast<int>(pointer));
            // Bullet walks every such field as a struct.
            if (name[0] != '*' && field.type >= firstStructType && !structTypes.count(field.type))
                return fail("a field's type has no struct");
        }
        // Fewer bytes are allowed: fields of 8 and 4 bytes fit a struct of 16. More would reach
        // beyond the element.
        if (sum > description.lengths[static_cast<size_t>(s.type)])
            return fail("a struct's fields are longer than the struct");
    }
    for (size_t i = 0; i < typeCount; ++i)
    {
        const auto converted = convertedTypeSizes().find(description.types[i]);
        if (converted != convertedTypeSizes().end() && description.lengths[i] < converted->second)
            return fail("a basic type is shorter than its values");
    }
    // Bullet copies a field of a basic type with the length the file gives it into a field of
    // the length this build gives it.
    const Description& memory = memoryDescription();
    std::set<int16_t> memoryStructTypes;
    for (const Struct& s : memory.structs)
        memoryStructTypes.insert(s.type);
    for (size_t m = 0; m < memory.types.size(); ++m)
    {
        // A struct may have another length in the file, since Bullet converts structs into this
        // build's layout. Only the types without a struct have to agree.
        if (memoryStructTypes.count(static_cast<int16_t>(m)))
            continue;
        const auto at = std::find(description.types.begin(), description.types.end(), memory.types[m]);
        // A type that the file does not mention is passed over.
        if (at != description.types.end() &&
            description.lengths[static_cast<size_t>(at - description.types.begin())] != memory.lengths[m])
            return fail("a basic type has another length than this machine's");
    }
    return true;
}

// Looks at the structs that chunks are made of and at those nested in them by value; other structs
// in the table are not held to these rules.
bool BulletFileCheck::checkChunkStructs(const Description& description)
{
    std::map<int16_t, size_t> structOfType;
    for (size_t i = 0; i < description.structs.size(); ++i)
        structOfType[description.structs[i].type] = i;
    // Walks the structs nested in each chunk's struct (Bullet follows them recursively): no
    // struct may hold itself, nor a pointer-to-pointer field (Bullet walks those arrays until it
    // meets a value it does not know).
    enum class Mark
    {
        none,
        open,
        done
    };
    // A struct is open while its own fields are being walked, so meeting an open one means the
    // path has returned to it. A done one is not walked again, however many structs contain it.
    std::vector<Mark> marks(description.structs.size(), Mark::none);
    // A std::function, because the lambda has to call itself by name.
    std::function<bool(size_t)> visit = [&](size_t index) {
        if (marks[index] == Mark::done)
            return true;
        if (marks[index] == Mark::open)
            return fail("a struct holds itself");
        marks[index] = Mark::open;
        for (const Field& field : description.structs[index].fields)
        {
            const std::string& name = description.names[static_cast<size_t>(field.name)];
            if (name.compare(0, 2, "**") == 0)
                return fail("a shape struct holds a pointer to pointers");
            const auto nested = structOfType.find(field.type);
            // Pointers do not nest: a struct may have a field "*next" of its own type, but not a
            // field "next" of it.
            if (name[0] != '*' && nested != structOfType.end() && !visit(nested->second))
                return false;
        }
        marks[index] = Mark::done;
        return true;
    };
    for (const Chunk& chunk : chunks)
    {
        // A negative index marks raw bytes, which have no fields to walk.
        if (chunk.structIndex < 0)
            continue;
        // checkLayout has tested this index against the struct table before it calls here.
        const Struct& s = description.structs[static_cast<size_t>(chunk.structIndex)];
        if (!readableStructs().count(description.types[static_cast<size_t>(s.type)]))
            return fail("a chunk holds data of no shape the game reads");
        if (!visit(static_cast<size_t>(chunk.structIndex)))
            return false;
    }
    return true;
}

bool BulletFileCheck::checkLayout(const char* bytes, size_t size)
{
    // Everything from an earlier file is dropped, so one object can check several files in turn.
    reason.clear();
    chunks.clear();
    blocks.clear();
    file = Description();
    // The bytes are not copied: checkShapes compares addresses with this pointer, so they have to
    // stay where they are until it has run.
    buffer = bytes;
    // The size test comes first because the reads of bytes 7 to 11 below rely on it.
    if (size < headerSize || std::memcmp(bytes, "BULLET", 6) != 0)
        return fail("no Bullet header");
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return fail("longer than Bullet reads");
    if (bytes[8] != 'v')
        return fail("not little-endian");
    if (bytes[7] != '-')
        return fail("written with 4-byte pointers");
    // Zero means not met yet; a real position is 36 or more, after the file header and one chunk
    // header.
    size_t description = 0;
    int32_t descriptionLength = 0;
    // Each round moves on by at least 24 bytes, so the walk ends. It continues behind the type
    // description to see that the remaining chunks are whole, but stores only the chunks before
    // it.
    for (size_t at = headerSize; at < size;)
    {
        if (size - at < chunkHeaderSize)
            return fail("a chunk header is cut off");
        const int32_t length = readInt(bytes + at + 4);
        // Compared with what is left behind the chunk header, so the step at the end of the round
        // cannot pass the end of the file.
        if (length < 0 || static_cast<size_t>(length) > size - at - chunkHeaderSize)
            return fail("a chunk is cut off");
        // Bullet's parser reads the chunks up to the first type description and stops at a
        // chunk named "SDNA".
        if (!description)
        {
            if (std::memcmp(bytes + at, "DNA1", 4) == 0)
            {
                description = at + chunkHeaderSize;
                descriptionLength = length;
            }
            else if (std::memcmp(bytes + at, "SDNA", 4) == 0)
                return fail("a chunk is named like the type description");
            else
            {
                Chunk chunk;
                // The address the data had when it was written. Pointers inside the file hold this
                // value, and checkShapes looks the chunk up by it.
                chunk.oldPointer = readPointer(bytes + at + 8);
                chunk.length = length;
                chunk.structIndex = readInt(bytes + at + 16);
                chunk.count = readInt(bytes + at + 20);
                chunk.data = at + chunkHeaderSize;
                // A chunk of raw bytes may carry other codes; one with a struct must be a shape or
                // an array.
                if (chunk.structIndex >= 0 && std::memcmp(bytes + at, "SHAP", 4) != 0 &&
                    std::memcmp(bytes + at, "ARAY", 4) != 0)
                    return fail("a chunk holds no shape data");
                chunks.push_back(chunk);
            }
        }
        at += chunkHeaderSize + static_cast<size_t>(length);
    }
    if (!description)
        return fail("no type description");
    // Bullet looks for the type description by its name anywhere in the bytes and takes the last
    // one it finds: the name may stand only where the chunk layout puts it.
    const std::vector<size_t> blockNames = findAll(bytes, size, "DNA1");
    const std::vector<size_t> descriptionNames = findAll(bytes, size, "SDNANAME");
    // One "DNA1", at the header of the chunk found above, and one "SDNANAME", at the start of its
    // data, mean that a search by name and the walk over the chunks reach the same place.
    if (blockNames.size() != 1 || blockNames.front() != description - chunkHeaderSize ||
        descriptionNames.size() != 1 || descriptionNames.front() != description)
        return fail("the type description's name appears elsewhere");
    // The second call uses the tables the first one filled, so it runs only when the reading
    // succeeded.
    if (!readDescription(bytes, description, description + static_cast<size_t>(descriptionLength), file) ||
        !checkDescription(file))
        return false;
    // Files of Bullet 2.76 with an "int" name get special handling of their broken description.
    char version[4] = {bytes[9], bytes[10], bytes[11], 0};
    if (std::atoi(version) == 276 && std::find(file.names.begin(), file.names.end(), "int") != file.names.end())
        return fail("a broken type description of Bullet 2.76");

    std::set<uint64_t> pointers;
    const Description& memory = memoryDescription();
    for (const Chunk& chunk : chunks)
    {
        // Pointers are found by the chunks' old pointers; null marks the end of pointer arrays.
        if (chunk.oldPointer == 0 || !pointers.insert(chunk.oldPointer).second)
            return fail("a chunk's old pointer is null or taken");
        if (chunk.structIndex < 0)
            continue;
        if (static_cast<size_t>(chunk.structIndex) >= file.structs.size())
            return fail("a chunk's struct index is outside the struct table");
        const Struct& s = file.structs[static_cast<size_t>(chunk.structIndex)];
        const std::string& type = file.types[static_cast<size_t>(s.type)];
        // Multiplied as long long, so a large count does not overflow. For example, 1000 elements
        // of 48 bytes need a chunk of at least 48000.
        if (chunk.count < 0 ||
            static_cast<long long>(chunk.count) * file.lengths[static_cast<size_t>(s.type)] > chunk.length)
            return fail("a chunk's element count is negative or more than it holds");
        // This build's struct may be longer than the file's, so the size after conversion is
        // limited separately.
        for (const Struct& m : memory.structs)
            if (memory.types[static_cast<size_t>(m.type)] == type &&
                static_cast<long long>(chunk.count) * memory.lengths[static_cast<size_t>(m.type)] > largestBlock)
                return fail("a chunk holds too many elements");
    }
    // Comes last because it uses the struct indexes tested in the loop above.
    return checkChunkStructs(file);
}

// Matches only the exact start of a block. Null, or a pointer into the middle of a block, gives
// -1, which is below any size the callers ask for.
long long BulletFileCheck::blockSize(const void* pointer) const
{
    for (const Block& block : blocks)
        if (block.start == pointer)
            return block.size;
    return -1;
}

// Needs the chunks, types and buffer that checkLayout left for the same bytes. It first pairs each
// chunk's place in memory with its size there, then checks the shapes against those pairs.
bool BulletFileCheck::checkShapes(bParse::btBulletFile& parsed)
{
    if (!(parsed.getFlags() & bParse::FD_OK) || !parsed.getFileDNA())
        return fail("Bullet could not parse it");
    const Description& memory = memoryDescription();
    blocks.clear();
    for (const Chunk& chunk : chunks)
    {
        const void* start = parsed.findLibPointer(reinterpret_cast<void*>(chunk.oldPointer));
        if (!start)
            return fail("Bullet left a chunk out");
        // Holds for raw bytes and for structs laid out alike in the file and in this build.
        long long size = chunk.length;
        if (chunk.structIndex < 0)
        {
            // Bullet keeps a pointer into the file's own bytes.
            if (start != buffer + chunk.data)
                return fail("Bullet placed a chunk elsewhere");
        }
        else if (!parsed.getFileDNA()->flagEqual(chunk.structIndex))
        {
            // Converted into this build's layout, element by element.
            const std::string& type =
                file.types[static_cast<size_t>(file.structs[static_cast<size_t>(chunk.structIndex)].type)];
            // A converted chunk has this build's size: 10 elements of a struct that is 64 bytes
            // here make 640, whatever the file's length was. For "Link", or a name this build does
            // not know, the chunk's length stands.
            for (const Struct& m : memory.structs)
                if (type != "Link" && memory.types[static_cast<size_t>(m.type)] == type)
                    size = static_cast<long long>(chunk.count) * memory.lengths[static_cast<size_t>(m.type)];
        }
        blocks.push_back({start, size});
    }
    // Counted across all the shapes of the file, so the limit is not renewed for each one.
    int conversions = 0;
    std::vector<const void*> open;
    for (int i = 0; i < parsed.m_collisionShapes.size(); ++i)
    {
        const void* shape = parsed.m_collisionShapes[i];
        if (!checkShape(parsed, shape, 0, open, conversions))
            return false;
        // The importer copies the names of the shapes at the top.
        const char* name = static_cast<const btCollisionShapeData*>(shape)->m_name;
        // checkShape has shown by now that the block is long enough to read the name pointer. A
        // shape may have no name; one that is set has to begin a block and meet its closing zero
        // inside that block.
        const long long nameSize = name ? blockSize(name) : 0;
        if (name && (nameSize < 1 || !std::memchr(name, 0, static_cast<size_t>(nameSize))))
            return fail("a shape's name is no text of the file");
    }
    return true;
}

// Checks one shape and calls itself for a compound's children. The depth counts the compounds
// above the shape, and open lists those same compounds.
bool BulletFileCheck::checkShape(bParse::btBulletFile& parsed, const void* shape, int depth,
                                 std::vector<const void*>& open, int& conversions)
{
    if (++conversions > mostConversions)
        return fail("more than " + std::to_string(mostConversions) + " shapes to convert");
    // Shapes at the top have depth 0, so a child may stand up to 16 levels below them.
    if (depth > largestNesting)
        return fail("compound shapes nested deeper than " + std::to_string(largestNesting));
    const long long size = blockSize(shape);
    // Tested before any field is read. A null pointer has the size -1 and ends here as well.
    if (size < static_cast<long long>(sizeof(btCollisionShapeData)))
        return fail("a shape is no shape data of the file");
    // Blocks Bullet converted are allocated; a pointer may also lead into the file's own bytes.
    if (!isAligned(shape))
        return fail("a shape's data is not aligned");
    const int type = static_cast<const btCollisionShapeData*>(shape)->m_shapeType;
    // Since fail gives false, the expression is the answer and also stores the reason.
    const auto holds = [&](size_t bytes) {
        return size >= static_cast<long long>(bytes) || fail("a shape's data is shorter than its kind needs");
    };
    // Whether the pointer leads to a block of at least `count` elements of `element` bytes.
    const auto array = [&](const void* pointer, int count, size_t element) {
        // Multiplied as long long, because a count near the int limit times the element size does
        // not fit an int.
        return blockSize(pointer) >= static_cast<long long>(count) * static_cast<long long>(element) ||
               fail("a shape's array is shorter than it says, or elsewhere");
    };
    switch (type)
    {
    case STATIC_PLANE_PROXYTYPE:
        return holds(sizeof(btStaticPlaneShapeData));
    case CAPSULE_SHAPE_PROXYTYPE:
        return holds(sizeof(btCapsuleShapeData));
    case CYLINDER_SHAPE_PROXYTYPE:
        return holds(sizeof(btCylinderShapeData));
    case CONE_SHAPE_PROXYTYPE:
        return holds(sizeof(btConeShapeData));
    // These two kinds are stored as the common convex data, with no struct of their own.
    case BOX_SHAPE_PROXYTYPE:
    case SPHERE_SHAPE_PROXYTYPE:
        return holds(sizeof(btConvexInternalShapeData));
    case MULTI_SPHERE_SHAPE_PROXYTYPE:
    {
        if (!holds(sizeof(btMultiSphereShapeData)))
            return false;
        const auto* spheres = static_cast<const btMultiSphereShapeData*>(shape);
        // The count comes from the file and is tested before it is multiplied, as a negative one
        // would make any block seem long enough.
        if (spheres->m_localPositionArraySize < 1)
            return fail("a multi-sphere shape has no spheres");
        return array(spheres->m_localPositionArrayPtr, spheres->m_localPositionArraySize, sizeof(btPositionAndRadius));
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE:
    {
        if (!holds(sizeof(btConvexHullShapeData)))
            return false;
        const auto* hull = static_cast<const btConvexHullShapeData*>(shape);
        const int count = hull->m_numUnscaledPoints;
        // The points may be stored as floats or as doubles. At least one of the pointers has to be
        // set, and each one that is set must lead to all the points.
        if (count < 1 || (!hull->m_unscaledPointsFloatPtr && !hull->m_unscaledPointsDoublePtr))
            return fail("a hull shape has no points");
        return (!hull->m_unscaledPointsFloatPtr ||
                array(hull->m_unscaledPointsFloatPtr, count, sizeof(btVector3FloatData))) &&
               (!hull->m_unscaledPointsDoublePtr ||
                array(hull->m_unscaledPointsDoublePtr, count, sizeof(btVector3DoubleData)));
    }
    case COMPOUND_SHAPE_PROXYTYPE:
    {
        if (!holds(sizeof(btCompoundShapeData)))
            return false;
        const auto* compound = static_cast<const btCompoundShapeData*>(shape);
        const int count = compound->m_numChildShapes;
        if (count < 0)
            return fail("a compound shape has fewer than no children");
        // An empty compound is accepted and its child pointer is not looked at.
        if (count == 0)
            return true;
        // The loop below reads entries up to the count and relies on this test and the alignment
        // test after it.
        if (!array(compound->m_childShapePtr, count, sizeof(btCompoundShapeChildData)))
            return false;
        if (!isAligned(compound->m_childShapePtr))
            return fail("a compound shape's children are not aligned");
        // Only the compounds on the way down to this one are in the list, so a compound used by
        // two parents passes, while one found beneath itself does not.
        if (std::find(open.begin(), open.end(), shape) != open.end())
            return fail("a compound shape holds itself");
        open.push_back(shape);
        for (int i = 0; i < count; ++i)
            if (!checkShape(parsed, compound->m_childShapePtr[i].m_childShape, depth + 1, open, conversions))
                return false;
        // Left out on failure: a failure ends the whole check, and the list is not used again.
        open.pop_back();
        return true;
    }
    default:
        return fail("a shape of a kind the game does not read (" + std::to_string(type) + ")");
    }
}
