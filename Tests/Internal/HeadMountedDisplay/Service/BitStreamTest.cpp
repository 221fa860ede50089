/*
 * The tests pin down the stream's byte layout, its refusal of reads past the end, its growth and
 * who owns its bytes. Writing and reading have separate positions, so a test can write values and
 * read them back from the same stream without rewinding. A stream built over existing bytes either
 * copies them or works on them in place, as the last constructor argument says.
 */
#include "HeadMountedDisplay/Service/BitStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using CVR::Net::BitStream;

namespace
{
std::vector<uint8_t> bytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getNumberOfBytesUsed());
}
} // namespace

TEST(BitStreamTest, NumbersAndStringsAreWrittenInNetworkOrder)
{
    BitStream stream;
    stream.writeUInt32(0x01020304u);
    stream.writeUInt16(30322);
    stream.writeDouble(1.0);
    stream.writeString("abc");
    stream.writeByte(0xAB);
    stream.writeBool(true);
    stream.writeInt32(-2);
    stream.writeFloat(1.0f);
    // 30322 is 0x7672, and the double 1.0 starts with 3F F0. The string has a 16-bit length, 00
    // 03, before its characters and no terminator; the bool fills a whole byte; -2 is written in
    // two's complement. Together that makes 29 bytes.
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0x76, 0x72, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
                                                     0x00, 0x03, 'a', 'b', 'c', 0xAB, 0x01, 0xFF, 0xFF, 0xFF, 0xFE,
                                                     0x3F, 0x80, 0x00, 0x00}));

    uint32_t word = 0;
    uint16_t half = 0;
    double number = 0;
    const char* text = nullptr;
    uint32_t length = 0;
    uint8_t byte = 0;
    bool flag = false;
    int32_t negative = 0;
    float single = 0;
    // The bytes carry no type marks, so the reads must follow the order of the writes. The text is
    // only usable with its length, as no terminator was written after it.
    ASSERT_TRUE(stream.readUInt32(word) && stream.readUInt16(half) && stream.readDouble(number) &&
                stream.readStringInPlace(text, length) && stream.readByte(byte) && stream.readBool(flag) &&
                stream.readInt32(negative) && stream.readFloat(single));
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(half, 30322);
    EXPECT_EQ(number, 1.0);
    EXPECT_EQ(std::string(text, length), "abc");
    EXPECT_EQ(byte, 0xAB);
    EXPECT_TRUE(flag);
    EXPECT_EQ(negative, -2);
    EXPECT_EQ(single, 1.0f);
    EXPECT_EQ(stream.getNumberOfUnreadBits(), 0u);
}

TEST(BitStreamTest, AReadPastTheWrittenBitsFailsAndChangesNothing)
{
    const uint8_t three[] = {1, 2, 3};
    BitStream stream(three, 3, false);
    // The read needs 32 bits and 24 are there. The 77 shows that a failed read leaves the caller's
    // variable alone.
    uint32_t word = 77;
    EXPECT_FALSE(stream.readUInt32(word));
    EXPECT_EQ(word, 77u);
    EXPECT_EQ(stream.getReadOffset(), 0u);

    // A string announcing more bytes than remain: no bytes are taken, the position stays.
    const uint8_t longString[] = {0x00, 0x09, 'a', 'b', 'c'};
    // The length says 9 and 3 bytes follow. An offset of 0 afterwards means that the two length
    // bytes are given back too.
    BitStream announced(longString, sizeof longString, false);
    const char* text = nullptr;
    uint32_t length = 0;
    EXPECT_FALSE(announced.readStringInPlace(text, length));
    EXPECT_EQ(announced.getReadOffset(), 0u);

    // A length of 0 is a complete, empty string.
    const uint8_t empty[] = {0x00, 0x00};
    BitStream emptyString(empty, 2, false);
    EXPECT_TRUE(emptyString.readStringInPlace(text, length));
    EXPECT_EQ(length, 0u);
}

TEST(BitStreamTest, GrowsFromItsInternalBufferToTheHeapKeepingItsContents)
{
    BitStream stream;
    // 256 bytes just fill the internal buffer; the next one forces the move to the heap.
    for(int i = 0; i < 256; ++i)
        stream.writeByte(uint8_t(i));
    EXPECT_TRUE(stream.usesInternalBuffer());
    stream.writeByte(0xEE);
    EXPECT_FALSE(stream.usesInternalBuffer());
    // 257 bytes need 2056 bits, and the new block has twice that.
    EXPECT_EQ(stream.getNumberOfBitsAllocated(), 4112u);
    for(int i = 0; i < 256; ++i)
        ASSERT_EQ(stream.getData()[i], uint8_t(i));
    EXPECT_EQ(stream.getData()[256], 0xEE);
}

TEST(BitStreamTest, UnalignedBitsAndAppendingAnotherStreamsUnreadPart)
{
    BitStream bits;
    uint8_t three = 0x5; // 101
    // The last argument true takes the bits from the low end of the byte, so 101 lands in the top
    // three bits of the stream. The 0xFF that follows is split, five bits in the first byte and
    // three in the second, which is why only the top three bits of the second byte are compared.
    bits.writeBits(&three, 3, true);
    bits.writeByte(0xFF);
    EXPECT_EQ(bits.getNumberOfBitsUsed(), 11u);
    EXPECT_EQ(bits.getData()[0], 0xBF); // 101 11111
    EXPECT_EQ(bits.getData()[1] & 0xE0, 0xE0);
    uint8_t back = 0;
    ASSERT_TRUE(bits.readBits(&back, 3, true));
    EXPECT_EQ(back, 0x5);
    ASSERT_TRUE(bits.readByte(back));
    EXPECT_EQ(back, 0xFF);

    BitStream source;
    source.writeUInt32(0xAABBCCDDu);
    source.writeUInt16(0x1122);
    uint32_t skipped = 0;
    // This moves the source's read position past four bytes, so the append below takes only 0x11
    // and 0x22, and uses them up.
    ASSERT_TRUE(source.readUInt32(skipped));
    BitStream target;
    target.writeByte(0x01);
    target.write(source);
    EXPECT_EQ(bytesOf(target), (std::vector<uint8_t>{0x01, 0x11, 0x22}));
    EXPECT_EQ(source.getNumberOfUnreadBits(), 0u);

    // Three whole bytes are already aligned, so no bits are added.
    target.alignWriteToByteBoundary();
    EXPECT_EQ(target.getNumberOfBitsUsed(), 24u);
}

TEST(BitStreamTest, ACopiedStreamOwnsItsBytes)
{
    std::vector<uint8_t> bytes(300, 0x42);
    BitStream copy(bytes.data(), uint32_t(bytes.size()), true);
    // The original is overwritten after the copy was made; finding 0x42 in the stream shows that
    // it does not look at the vector any more.
    bytes.assign(300, 0);
    EXPECT_EQ(copy.getNumberOfBytesUsed(), 300u);
    EXPECT_EQ(copy.getData()[299], 0x42);
    // A stream over another party's bytes is only read: writing to it changes nothing.
    const uint8_t fixed[] = {1, 2};
    BitStream inPlace(fixed, 2, false);
    inPlace.writeByte(9);
    // Still the two bytes it was built over: the write was dropped.
    EXPECT_EQ(inPlace.getNumberOfBitsUsed(), 16u);
    EXPECT_EQ(fixed[0], 1);
}
