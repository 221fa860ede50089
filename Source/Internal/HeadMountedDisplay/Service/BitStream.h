#pragma once
// The serialiser of every message exchanged with the display service: a growable buffer written
// and read bit by bit (most significant bit first), with a separate read position. Numbers of
// 16, 32 and 64 bits travel in network byte order; a string is a 16-bit length and its bytes.
// Short messages stay in a 256-byte internal buffer; longer ones move to the heap.

#include <cstdint>

namespace CVR
{
class String;

namespace Net
{
class BitStream
{
public:
    BitStream();
    // Over bytes: without copy the stream reads the caller's bytes in place (read only).
    BitStream(const uint8_t* bytes, uint32_t length, bool copy);
    ~BitStream();
    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    void reset();
    void resetReadPointer() { readOffset = 0; }
    void ignoreBytes(uint32_t count);
    void alignWriteToByteBoundary();
    void alignReadToByteBoundary();

    void writeBits(const uint8_t* source, uint32_t bitCount, bool alignRight = true);
    bool readBits(uint8_t* destination, uint32_t bitCount, bool alignRight = true);
    void writeAlignedBytes(const uint8_t* source, uint32_t byteCount);
    // Appends the other stream's unread bits and moves its read position past them.
    void write(BitStream& other);

    void writeByte(uint8_t value);
    void writeBool(bool value);
    void writeUInt16(uint16_t value);
    void writeUInt32(uint32_t value);
    void writeInt32(int32_t value);
    void writeFloat(float value);
    void writeDouble(double value);
    void writeString(const char* text);
    void writeString(const char* text, uint32_t length);
    void writeString(const String& text);

    // Each read returns false and leaves its destination and the read position unchanged when
    // too few bits remain.
    bool readByte(uint8_t& value);
    bool readBool(bool& value);
    bool readUInt16(uint16_t& value);
    bool readUInt32(uint32_t& value);
    bool readInt32(int32_t& value);
    bool readFloat(float& value);
    bool readDouble(double& value);
    // A length of 0 leaves the destination as it was; a length beyond the remaining bytes fails
    // with the read position where it was.
    bool readString(String& text);
    // The same, giving the text in place (not terminated) instead of copying it.
    bool readStringInPlace(const char*& text, uint32_t& length);

    const uint8_t* getData() const { return data; }
    uint32_t getNumberOfBitsUsed() const { return bitsUsed; }
    uint32_t getNumberOfBytesUsed() const { return (bitsUsed + 7) / 8; }
    uint32_t getNumberOfBitsAllocated() const { return bitsAllocated; }
    uint32_t getReadOffset() const { return readOffset; }
    uint32_t getNumberOfUnreadBits() const { return readOffset < bitsUsed ? bitsUsed - readOffset : 0; }
    bool usesInternalBuffer() const { return data == internalBuffer; }

private:
    static constexpr uint32_t internalBufferBytes = 256;

    // False when the buffer cannot hold bitCount more bits (the write is then dropped).
    bool addBitsAndReallocate(uint32_t bitCount);
    void writeSwapped(const void* value, uint32_t byteCount);
    bool readSwapped(void* value, uint32_t byteCount);

    uint32_t bitsUsed = 0;
    uint32_t bitsAllocated = 0;
    uint32_t readOffset = 0;
    uint8_t* data = nullptr;
    bool ownsData = true;
    bool readOnly = false;
    uint8_t internalBuffer[internalBufferBytes];
};

} // namespace Net
} // namespace CVR
