/*
 * Packs values into a growing run of bits and reads them back in the same order. Bits fill each
 * byte from its top, with bitsUsed marking the write end and readOffset the read position. Writers
 * reserve room through addBitsAndReallocate, and readBits refuses to go past bitsUsed. Numbers
 * pass through the swapping helpers, so they travel in network byte order on any host. The storage
 * is the internal buffer, a heap block or the caller's own bytes, and growth and destruction
 * depend on which one it is.
 */
#include "HeadMountedDisplay/Service/BitStream.h"

#include "HeadMountedDisplay/Kernel/String.h"
#include "HeadMountedDisplay/Service/ServiceMemory.h"

#include <arpa/inet.h>
#include <cstring>

namespace CVR
{
namespace Net
{
namespace
{
// Room for growth beyond what a write needs: twice the need, but at most 128 KiB more.
constexpr uint64_t maximumSlackBits = 0x100000;
// The largest stream: bit counts stay 32-bit numbers.
constexpr uint64_t maximumBits = 0xFFFFFFF0u;

bool hostIsNetworkOrder()
{
    // htons leaves a number unchanged only on a big-endian host; a little-endian one turns 12345
    // (0x3039) into 0x3930.
    static const bool networkOrder = htons(12345) == 12345;
    return networkOrder;
}
} // namespace

BitStream::BitStream() : bitsAllocated(internalBufferBytes * 8), data(internalBuffer) {}

BitStream::BitStream(const uint8_t* bytes, uint32_t length, bool copy)
{
    // An unusable length or a null source gives an empty stream, and the limit also keeps length *
    // 8 within 32 bits.
    if(length > maximumBits / 8 || (length > 0 && bytes == nullptr))
        length = 0;
    bitsUsed = bitsAllocated = length * 8;
    ownsData = copy;
    if(!copy)
    {
        // The stream only borrows these bytes, so they must outlive it. The const is cast away for
        // storage, while readOnly makes addBitsAndReallocate refuse writes.
        data = const_cast<uint8_t*>(bytes);
        readOnly = true;
        return;
    }
    if(length == 0)
    {
        data = internalBuffer;
        bitsAllocated = internalBufferBytes * 8;
        return;
    }
    if(length < internalBufferBytes)
    {
        data = internalBuffer;
        bitsAllocated = internalBufferBytes * 8;
        std::memcpy(data, bytes, length);
        return;
    }
    data = static_cast<uint8_t*>(ServiceMemory::allocate(length));
    if(data == nullptr)
    {
        // Without memory for the copy the stream starts empty on its internal buffer, and can
        // still be written to.
        data = internalBuffer;
        bitsUsed = 0;
        bitsAllocated = internalBufferBytes * 8;
        return;
    }
    std::memcpy(data, bytes, length);
}

BitStream::~BitStream()
{
    // ownsData can be true while the data sits in the internal buffer, which must not be given to
    // the allocator.
    if(ownsData && data != internalBuffer && data != nullptr)
        ServiceMemory::free(data);
}

void BitStream::reset()
{
    bitsUsed = 0;
    readOffset = 0;
}

void BitStream::ignoreBytes(uint32_t count)
{
    // The skip is not checked against bitsUsed; a later readBits fails if it went past the end.
    // The 64-bit sum and the cap keep the offset from wrapping round to the start.
    uint64_t offset = readOffset + uint64_t(count) * 8;
    readOffset = offset > maximumBits ? uint32_t(maximumBits) : uint32_t(offset);
}

void BitStream::alignWriteToByteBoundary()
{
    if(bitsUsed % 8 != 0)
    {
        uint32_t padding = 8 - bitsUsed % 8;
        if(addBitsAndReallocate(padding))
            bitsUsed += padding;
    }
}

void BitStream::alignReadToByteBoundary()
{
    if(readOffset % 8 != 0)
        readOffset += 8 - readOffset % 8;
}

bool BitStream::addBitsAndReallocate(uint32_t bitCount)
{
    if(readOnly)
        return false;
    // Adding in 64 bits lets the limit test see a sum that would wrap in 32.
    uint64_t needed = uint64_t(bitsUsed) + bitCount;
    if(needed > maximumBits)
        return false;
    if(needed == 0)
        return true;
    // Whole bytes are compared, because a bit count may end inside its last byte: 6002 allocated
    // bits take 751 bytes, so a need of 6005 still fits.
    if(bitsAllocated != 0 && ((needed - 1) >> 3) <= ((uint64_t(bitsAllocated) - 1) >> 3))
        return true;
    // A need of 4,000,000 bits would double to 8,000,000, but the slack limit holds it to
    // 5,048,576.
    uint64_t newBits = needed * 2;
    if(newBits > needed + maximumSlackBits)
        newBits = needed + maximumSlackBits;
    if(newBits > maximumBits)
        newBits = maximumBits;
    uint64_t newBytes = (newBits + 7) / 8;
    // The internal buffer is part of the object and cannot be reallocated, so outgrowing it means
    // taking a new block and copying the contents over.
    if(data == internalBuffer)
    {
        if(newBytes > internalBufferBytes)
        {
            auto* block = static_cast<uint8_t*>(ServiceMemory::allocate(size_t(newBytes)));
            if(block == nullptr)
                return false;
            std::memcpy(block, internalBuffer, (bitsAllocated + 7) / 8);
            data = block;
            ownsData = true;
        }
        else if(newBits > internalBufferBytes * 8)
            return false;
    }
    else
    {
        auto* block = static_cast<uint8_t*>(ServiceMemory::reallocate(data, size_t(newBytes)));
        if(block == nullptr)
            return false;
        data = block;
    }
    if(newBits > bitsAllocated)
        bitsAllocated = uint32_t(newBits);
    return true;
}

// Appends bitCount bits, or nothing if room cannot be made. alignRight says that a last partial
// source byte holds its bits at the bottom: three bits 101 arrive as 0x05 and are shifted to 0xA0.
// With alignRight false they must already be at the top with the rest zero, since later writes are
// ORed into the same byte.
void BitStream::writeBits(const uint8_t* source, uint32_t bitCount, bool alignRight)
{
    if(bitCount == 0 || source == nullptr || !addBitsAndReallocate(bitCount))
        return;
    if(bitsUsed % 8 == 0 && bitCount % 8 == 0)
    {
        std::memcpy(data + bitsUsed / 8, source, bitCount / 8);
        bitsUsed += bitCount;
        return;
    }
    uint32_t remaining = bitCount;
    const uint8_t* next = source;
    while(remaining > 0)
    {
        uint8_t byte = *next++;
        if(remaining < 8 && alignRight)
            byte = uint8_t(byte << (8 - remaining));
        // At offset 3, the top five bits of the byte finish the current byte and the low three
        // start the next. A newly started byte is assigned, not ORed, which clears what was left
        // there before a reset.
        uint32_t offset = bitsUsed % 8;
        if(offset == 0)
            data[bitsUsed / 8] = byte;
        else
        {
            data[bitsUsed / 8] |= uint8_t(byte >> offset);
            if(remaining > 8 - offset)
                data[bitsUsed / 8 + 1] = uint8_t(byte << (8 - offset));
        }
        if(remaining < 8)
        {
            bitsUsed += remaining;
            break;
        }
        bitsUsed += 8;
        remaining -= 8;
    }
}

bool BitStream::readBits(uint8_t* destination, uint32_t bitCount, bool alignRight)
{
    if(bitCount == 0 || destination == nullptr)
        return false;
    // Tested before anything changes, so a read that asks for too much leaves both the offset and
    // the destination as they were.
    if(uint64_t(readOffset) + bitCount > bitsUsed)
        return false;
    if(readOffset % 8 == 0 && bitCount % 8 == 0)
    {
        std::memcpy(destination, data + readOffset / 8, bitCount / 8);
        readOffset += bitCount;
        return true;
    }
    std::memset(destination, 0, (bitCount + 7) / 8);
    uint32_t remaining = bitCount;
    uint8_t* out = destination;
    while(remaining > 0)
    {
        uint32_t offset = readOffset % 8;
        uint8_t byte = uint8_t(data[readOffset / 8] << offset);
        if(offset > 0 && remaining > 8 - offset)
            byte |= uint8_t(data[readOffset / 8 + 1] >> (8 - offset));
        if(remaining >= 8)
        {
            *out++ = byte;
            readOffset += 8;
            remaining -= 8;
            continue;
        }
        // The final partial byte keeps only its top bits.
        byte = uint8_t(byte & uint8_t(0xFF << (8 - remaining)));
        // Three bits 101 stand as 0xA0 here and become 0x05 when aligned right.
        if(alignRight)
            byte = uint8_t(byte >> (8 - remaining));
        *out = byte;
        readOffset += remaining;
        remaining = 0;
    }
    return true;
}

void BitStream::writeAlignedBytes(const uint8_t* source, uint32_t byteCount)
{
    alignWriteToByteBoundary();
    if(byteCount > 0 && uint64_t(byteCount) * 8 <= maximumBits)
        writeBits(source, byteCount * 8, true);
}

// Moves the other stream's unread bits to the end of this one, advancing the other's read position
// as it goes.
void BitStream::write(BitStream& other)
{
    if(&other == this)
        return;
    uint32_t unread = other.getNumberOfUnreadBits();
    // Room for the whole amount is made first, so a refusal consumes nothing from the other stream
    // and the memcpy below stays inside the block.
    if(unread == 0 || !addBitsAndReallocate(unread))
        return;
    if(other.readOffset % 8 == 0 && bitsUsed % 8 == 0)
    {
        // With both streams on a byte boundary, 19 unread bits go as two copied bytes and then
        // three single bits.
        uint32_t wholeBytes = unread / 8;
        std::memcpy(data + bitsUsed / 8, other.data + other.readOffset / 8, wholeBytes);
        bitsUsed += wholeBytes * 8;
        other.readOffset += wholeBytes * 8;
        unread -= wholeBytes * 8;
    }
    while(unread > 0)
    {
        uint8_t bit = 0;
        if(!other.readBits(&bit, 1, true))
            break;
        // readBits returned the bit at the bottom of the byte, but writeBits without right
        // alignment takes it from the top.
        bit = uint8_t(bit << 7);
        writeBits(&bit, 1, false);
        --unread;
    }
}

void BitStream::writeSwapped(const void* value, uint32_t byteCount)
{
    // byteCount must not exceed 8, the size of this scratch copy. On a little-endian host the
    // 16-bit value 0x1234 lies as 34 12 and is reversed to 12 34.
    uint8_t bytes[8];
    std::memcpy(bytes, value, byteCount);
    if(!hostIsNetworkOrder())
    {
        for(uint32_t i = 0; i < byteCount / 2; ++i)
        {
            uint8_t swap = bytes[i];
            bytes[i] = bytes[byteCount - 1 - i];
            bytes[byteCount - 1 - i] = swap;
        }
    }
    writeBits(bytes, byteCount * 8, true);
}

bool BitStream::readSwapped(void* value, uint32_t byteCount)
{
    uint8_t bytes[8];
    if(!readBits(bytes, byteCount * 8, true))
        return false;
    if(!hostIsNetworkOrder())
    {
        for(uint32_t i = 0; i < byteCount / 2; ++i)
        {
            uint8_t swap = bytes[i];
            bytes[i] = bytes[byteCount - 1 - i];
            bytes[byteCount - 1 - i] = swap;
        }
    }
    std::memcpy(value, bytes, byteCount);
    return true;
}

void BitStream::writeByte(uint8_t value) { writeBits(&value, 8, true); }
void BitStream::writeBool(bool value) { writeByte(value ? 1 : 0); }
void BitStream::writeUInt16(uint16_t value) { writeSwapped(&value, 2); }
void BitStream::writeUInt32(uint32_t value) { writeSwapped(&value, 4); }
void BitStream::writeInt32(int32_t value) { writeSwapped(&value, 4); }
void BitStream::writeFloat(float value) { writeSwapped(&value, 4); }
void BitStream::writeDouble(double value) { writeSwapped(&value, 8); }

void BitStream::writeString(const char* text)
{
    writeString(text, text == nullptr ? 0 : uint32_t(std::strlen(text)));
}

void BitStream::writeString(const char* text, uint32_t length)
{
    // The length field has 16 bits: a longer text is cut to what it can announce.
    if(length > 0xFFFF)
        length = 0xFFFF;
    // The length goes in at the current bit; only the text after it is aligned, which lets
    // readStringInPlace point straight at it.
    writeUInt16(uint16_t(length));
    if(length > 0)
        writeAlignedBytes(reinterpret_cast<const uint8_t*>(text), length);
}

void BitStream::writeString(const String& text) { writeString(text.toCStr(), uint32_t(text.size())); }

bool BitStream::readByte(uint8_t& value) { return readBits(&value, 8, true); }

bool BitStream::readBool(bool& value)
{
    uint8_t byte = 0;
    if(!readByte(byte))
        return false;
    // A bool takes a whole byte in the stream, and any non-zero byte reads as true.
    value = byte != 0;
    return true;
}

bool BitStream::readUInt16(uint16_t& value) { return readSwapped(&value, 2); }
bool BitStream::readUInt32(uint32_t& value) { return readSwapped(&value, 4); }
bool BitStream::readInt32(int32_t& value) { return readSwapped(&value, 4); }
bool BitStream::readFloat(float& value) { return readSwapped(&value, 4); }
bool BitStream::readDouble(double& value) { return readSwapped(&value, 8); }

// Gives a pointer into the stream's own storage instead of a copy. The text has no terminator of
// its own, so length must be used, and the pointer does not survive growth or destruction of the
// stream.
bool BitStream::readStringInPlace(const char*& text, uint32_t& length)
{
    uint32_t start = readOffset;
    uint16_t announced = 0;
    if(!readUInt16(announced))
    {
        alignReadToByteBoundary();
        return false;
    }
    alignReadToByteBoundary();
    if(uint64_t(readOffset) + uint64_t(announced) * 8 > bitsUsed)
    {
        // A length beyond the received bytes: nothing is read.
        readOffset = start;
        return false;
    }
    text = reinterpret_cast<const char*>(data + readOffset / 8);
    length = announced;
    readOffset += uint32_t(announced) * 8;
    return true;
}

bool BitStream::readString(String& text)
{
    const char* bytes = nullptr;
    uint32_t length = 0;
    if(!readStringInPlace(bytes, length))
        return false;
    if(length > 0)
        text.assign(bytes, int(length));
    return true;
}

} // namespace Net
} // namespace CVR
