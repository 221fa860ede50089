#include "HeadMountedDisplay/Rendering/TgaPixels.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/File.h"

namespace CVR { namespace CAPI {

namespace {

bool readByte(File* file, int& value)
{
    uint8_t byte = 0;
    if (file->read(&byte, 1) != 1)
        return false;
    value = byte;
    return true;
}

bool readShort(File* file, int& value)
{
    uint8_t bytes[2] = {};
    if (file->read(bytes, 2) != 2)
        return false;
    value = bytes[0] | bytes[1] << 8;
    return true;
}

// One pixel of depth / 8 bytes (blue, green, red[, alpha]) stored as red, green, blue, alpha.
bool readPixel(File* file, int bytesPerPixel, int alpha, uint8_t* out)
{
    uint8_t bytes[4] = {};
    if (file->read(bytes, bytesPerPixel) != bytesPerPixel)
        return false;
    out[0] = bytes[2];
    out[1] = bytes[1];
    out[2] = bytes[0];
    out[3] = bytesPerPixel == 4 ? bytes[3] : static_cast<uint8_t>(alpha);
    return true;
}

}  // namespace

uint8_t* loadTgaPixels(File* file, int alpha, int* width, int* height)
{
    if (!file)
        return nullptr;
    file->seek(0);
    int idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits, xOrigin, yOrigin, w, h, depth, descriptor;
    if (!readByte(file, idLength) || !readByte(file, mapType) || !readByte(file, imageType) ||
        !readShort(file, mapFirst) || !readShort(file, mapLength) || !readByte(file, mapEntryBits) ||
        !readShort(file, xOrigin) || !readShort(file, yOrigin) || !readShort(file, w) || !readShort(file, h) ||
        !readByte(file, depth) || !readByte(file, descriptor))
        return nullptr;
    if ((imageType != 2 && imageType != 10) || (depth != 24 && depth != 32))
        return nullptr;
    if (w == 0 || h == 0)
        return nullptr;
    const int bytesPerPixel = depth / 8;
    const long long pixelCount = static_cast<long long>(w) * h;

    file->skipBytes(idLength);
    file->skipBytes((mapEntryBits + 7) * mapLength / 8);
    // A picture cannot hold more pixels than its remaining bytes describe (a run-length packet
    // of 1 + bytesPerPixel bytes gives at most 128): refuse a header that claims more before
    // taking memory for it.
    const long long available = file->bytesAvailable();
    const long long describable =
        imageType == 2 ? available / bytesPerPixel : available / (bytesPerPixel + 1) * 128;
    if (pixelCount > describable)
        return nullptr;

    uint8_t* pixels = static_cast<uint8_t*>(Allocator::current()->allocate(static_cast<size_t>(pixelCount) * 4));
    if (!pixels)
        return nullptr;

    bool complete = true;
    if (imageType == 2)
    {
        for (long long i = 0; i < pixelCount && complete; ++i)
            complete = readPixel(file, bytesPerPixel, alpha, pixels + i * 4);
    }
    else
    {
        // Packets are decoded as one stream over the whole picture, held to its size: a packet
        // that runs past the end of its row continues on the next, and none writes past the block.
        long long written = 0;
        while (written < pixelCount && complete)
        {
            int packet;
            if (!readByte(file, packet))
            {
                complete = false;
                break;
            }
            long long count = (packet & 0x7F) + 1;
            if (count > pixelCount - written)
                count = pixelCount - written;
            if (packet & 0x80)
            {
                uint8_t pixel[4];
                complete = readPixel(file, bytesPerPixel, alpha, pixel);
                for (long long i = 0; i < count && complete; ++i)
                    for (int c = 0; c < 4; ++c)
                        pixels[(written + i) * 4 + c] = pixel[c];
            }
            else
            {
                for (long long i = 0; i < count && complete; ++i)
                    complete = readPixel(file, bytesPerPixel, alpha, pixels + (written + i) * 4);
            }
            written += count;
        }
    }
    if (!complete)
    {
        Allocator::current()->free(pixels);
        return nullptr;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}

}}  // namespace CVR::CAPI
