// The warning picture's reader: the memory file and the TGA decoder, with the built-in picture.
#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Rendering/HSWDisplay.h"
#include "HeadMountedDisplay/Rendering/MemoryFile.h"
#include "HeadMountedDisplay/Rendering/TgaPixels.h"

#include "../Kernel/RuntimeTestSupport.h"

#include <cstring>
#include <vector>

using namespace CVR;

namespace {

std::vector<uint8_t> tgaHeader(int type, int width, int height, int depth, int idLength = 0, int mapLength = 0,
                               int mapBits = 0)
{
    return {static_cast<uint8_t>(idLength), static_cast<uint8_t>(mapLength ? 1 : 0), static_cast<uint8_t>(type), 0, 0,
            static_cast<uint8_t>(mapLength & 0xFF), static_cast<uint8_t>(mapLength >> 8),
            static_cast<uint8_t>(mapBits), 0, 0, 0, 0, static_cast<uint8_t>(width & 0xFF),
            static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(height & 0xFF), static_cast<uint8_t>(height >> 8),
            static_cast<uint8_t>(depth), 0x08};
}

// Decodes bytes; the result is copied out and the block freed.
bool decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels, int& width, int& height, int alpha = 255)
{
    MemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    uint8_t* block = CAPI::loadTgaPixels(&file, alpha, &width, &height);
    if (!block)
        return false;
    pixels.assign(block, block + static_cast<size_t>(width) * height * 4);
    Allocator::current()->free(block);
    return true;
}

class TgaPixelsTest : public RuntimeTest
{
};

}  // namespace

TEST_F(TgaPixelsTest, MemoryFileReadsSeeksAndStaysInsideItsBlock)
{
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    MemoryFile file(data, 6);
    EXPECT_TRUE(file.isValid());
    EXPECT_FALSE(file.isWritable());
    EXPECT_STREQ(file.filePath(), "");
    uint8_t buffer[8] = {};
    EXPECT_EQ(file.read(buffer, 4), 4);
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(file.read(buffer, 4), 2);  // cut to what is left
    EXPECT_EQ(file.read(buffer, 4), 0);  // at the end: nothing, position kept
    EXPECT_EQ(file.tell(), 6);
    EXPECT_EQ(file.seek(0, File::seekEnd), 6);
    EXPECT_EQ(file.seek(2, File::seekStart), 2);
    EXPECT_EQ(file.seek(1, File::seekCurrent), 3);
    EXPECT_EQ(file.seek(2, 7), 3);  // unknown origin: unchanged
    EXPECT_EQ(file.bytesAvailable(), 3);
    EXPECT_EQ(file.skipBytes(10), 3);
    EXPECT_EQ(file.tell(), 6);
    // No seek or skip reaches before the start or after the end, so a read never leaves the block.
    EXPECT_EQ(file.seek(-5, File::seekStart), 0);
    EXPECT_EQ(file.seek(10, File::seekEnd), 0);
    EXPECT_EQ(file.seek(100, File::seekStart), 6);
    EXPECT_EQ(file.skipBytes(-100), -6);
    EXPECT_EQ(file.tell(), 0);
    EXPECT_EQ(file.write(data, 2), 0);
    EXPECT_TRUE(file.flush());
    EXPECT_FALSE(file.close());
    EXPECT_FALSE(file.isValid());

    EXPECT_FALSE(MemoryFile(nullptr, 6).isValid());
    EXPECT_FALSE(MemoryFile(data, 0).isValid());
}

TEST_F(TgaPixelsTest, DecodesUncompressedAndRunLengthPictures)
{
    // 2 x 1, 24 bits, uncompressed: blue, green, red per pixel; alpha from the caller.
    std::vector<uint8_t> plain = tgaHeader(2, 2, 1, 24);
    plain.insert(plain.end(), {10, 20, 30, 40, 50, 60});
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(decode(plain, pixels, width, height));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    const std::vector<uint8_t> expected = {30, 20, 10, 255, 60, 50, 40, 255};
    EXPECT_EQ(pixels, expected);
    ASSERT_TRUE(decode(plain, pixels, width, height, 7));
    EXPECT_EQ(pixels[3], 7);

    // 4 x 2, 32 bits, run-length: packet 0x83 repeats one pixel four times; then a literal
    // packet of 2 and a run of 2. An identification field and a colour map are skipped, the
    // map's length in bytes being (24 + 7) x 2 / 8 = 7.
    std::vector<uint8_t> rle = tgaHeader(10, 4, 2, 32, 3, 2, 24);
    rle.insert(rle.end(), {'i', 'd', '!', 0, 0, 0, 0, 0, 0, 0});
    rle.insert(rle.end(), {0x83, 1, 2, 3, 4});
    rle.insert(rle.end(), {0x01, 5, 6, 7, 8, 9, 10, 11, 12});
    rle.insert(rle.end(), {0x81, 13, 14, 15, 16});
    ASSERT_TRUE(decode(rle, pixels, width, height));
    ASSERT_EQ(pixels.size(), 32u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pixels[i * 4 + 0], 3);
        EXPECT_EQ(pixels[i * 4 + 3], 4);
    }
    EXPECT_EQ(pixels[16], 7);  // literal pixel 1: red is its third byte
    EXPECT_EQ(pixels[20], 11);
    EXPECT_EQ(pixels[28], 15);
    EXPECT_EQ(pixels[31], 16);
}

TEST_F(TgaPixelsTest, RefusesOtherKindsAndBrokenData)
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> colourMapped = tgaHeader(1, 1, 1, 8);
    colourMapped.push_back(0);
    std::vector<uint8_t> sixteenBits = tgaHeader(2, 1, 1, 16);
    sixteenBits.insert(sixteenBits.end(), {0, 0});
    std::vector<uint8_t> truncated = tgaHeader(2, 2, 2, 24);
    truncated.insert(truncated.end(), {1, 2, 3});
    std::vector<uint8_t> huge = tgaHeader(10, 65535, 65535, 32);
    huge.insert(huge.end(), {0xFF, 1, 2, 3, 4});
    std::vector<uint8_t> endsInPacket = tgaHeader(10, 4, 4, 32);
    endsInPacket.insert(endsInPacket.end(), {0x83, 1, 2, 3, 4, 0x05, 1, 2});
    const Case cases[] = {
        {"empty", {}},
        {"short header", {0, 0, 2, 0}},
        {"colour mapped", colourMapped},
        {"16 bits", sixteenBits},
        {"zero size", tgaHeader(2, 0, 4, 24)},
        {"truncated pixels", truncated},
        {"a size no data can fill", huge},
        {"data ending inside a packet", endsInPacket},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decode(c.bytes, pixels, width, height)) << c.what;

    // A run that reaches past the picture's end is held to it.
    std::vector<uint8_t> overlong = tgaHeader(10, 2, 1, 24);
    overlong.insert(overlong.end(), {0xFF, 9, 8, 7});
    ASSERT_TRUE(decode(overlong, pixels, width, height));
    EXPECT_EQ(pixels.size(), 8u);
    EXPECT_EQ(pixels[4], 7);
    EXPECT_EQ(CAPI::loadTgaPixels(nullptr, 255, &width, &height), nullptr);
}

TEST_F(TgaPixelsTest, TheBuiltInPictureDecodes)
{
    int size = 0;
    const unsigned char* picture = CAPI::HSWDisplay::warningPicture(&size);
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(size, 18 + 26);
    EXPECT_EQ(picture[2], 10);    // run-length true colour
    EXPECT_EQ(picture[16], 32);   // bits per pixel
    EXPECT_EQ(picture[17], 0x08); // 8 alpha bits, first row at the bottom
    EXPECT_EQ(std::memcmp(picture + size - 18, "TRUEVISION-XFILE.", 18), 0);

    std::vector<uint8_t> bytes(picture, picture + size);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(decode(bytes, pixels, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
    // The panel is about 70 % opaque away from its frame and text.
    const size_t inside = (static_cast<size_t>(20) * 1024 + 40) * 4;
    EXPECT_EQ(pixels[inside + 3], 179);
}
