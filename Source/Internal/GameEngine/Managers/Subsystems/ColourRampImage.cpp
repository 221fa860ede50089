/*
 * Writes pictures and recognises the ramp placeholders among them. saveColourRampImage fills
 * packed pixels and passes them to saveArgbImage, which converts and encodes them in memory before
 * replaceFile touches the disk. isColourRampImage works apart from these and shares only rampSize
 * with the writer, so both must keep using that one constant.
 */
#include "GameEngine/Managers/Subsystems/ColourRampImage.h"

#include "GameEngine/Managers/LogManager.h"

#include <OgreColourValue.h>
#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgrePixelFormat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace
{
// Writes the bytes beside the file under a temporary name and renames that over the file, so a
// reader never meets a half-written picture and a failed write leaves the old one whole.
bool replaceFile(const std::string& fileName, const Ogre::DataStreamPtr& encoded)
{
    const std::string temporaryName = fileName + ".tmp";
    std::FILE* file = std::fopen(temporaryName.c_str(), "wb");
    if (!file)
    {
        logLine("Image \"" + fileName + "\" could not be written: " + std::strerror(errno));
        return false;
    }
    std::vector<char> bytes(encoded->size());
    const size_t read = bytes.empty() ? 0 : encoded->read(bytes.data(), bytes.size());
    bool written = read == bytes.size() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The flush and the close stand left of && so that they run even after a failed write: the
    // handle is released either way, and errors of buffered data that show only here still count.
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporaryName.c_str(), fileName.c_str()) != 0)
    {
        logLine("Image \"" + fileName + "\" could not be written: " + std::strerror(errno));
        std::remove(temporaryName.c_str());
        return false;
    }
    return true;
}

std::string extensionOf(const std::string& fileName)
{
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, "a.b/c.png" has
    // "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return fileName.substr(dot + 1);
}
}

bool saveArgbImage(const std::string& fileName, const void* pixels, unsigned width, unsigned height)
{
    if (!pixels || width == 0 || height == 0)
    {
        logLine("Image \"" + fileName + "\" has no pixels; not written");
        return false;
    }
    try
    {
        // The PNG writer takes byte-ordered RGBA; convert from the capture's packed format.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        // PixelBox takes only a non-const pointer; the conversion just reads from the source.
        const Ogre::PixelBox source(width, height, 1, Ogre::PF_A8R8G8B8, const_cast<void*>(pixels));
        const Ogre::PixelBox target(width, height, 1, Ogre::PF_BYTE_RGBA, rgba.data());
        Ogre::PixelUtil::bulkPixelConversion(source, target);
        Ogre::Image image;
        // The image refers to this memory without copying it, so rgba has to outlive the encoding.
        image.loadDynamicImage(rgba.data(), width, height, 1, Ogre::PF_BYTE_RGBA);
        return replaceFile(fileName, image.encode(extensionOf(fileName)));
    }
    catch (const std::exception& error)
    {
        logLine("Image \"" + fileName + "\" could not be written: " + error.what());
        return false;
    }
}

namespace
{
constexpr unsigned rampSize = 16;
}

bool isColourRampImage(const std::string& fileName)
{
    // The signature, then the header chunk's length and name, then its width and height.
    unsigned char header[24];
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    // A file shorter than 24 bytes fails here, before its header is compared.
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    static const unsigned char start[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!read || std::memcmp(header, start, sizeof start) != 0)
        return false;
    const auto bigEndian = [&](int at) {
        // Each byte is widened to unsigned first, as shifting a promoted int by 24 could run into
        // the sign bit. The bytes 0, 0, 0, 16 give 16.
        return static_cast<uint32_t>(header[at]) << 24 | static_cast<uint32_t>(header[at + 1]) << 16 |
               static_cast<uint32_t>(header[at + 2]) << 8 | static_cast<uint32_t>(header[at + 3]);
    };
    return bigEndian(16) == rampSize && bigEndian(20) == rampSize;
}

bool saveColourRampImage(const std::string& fileName, const Ogre::ColourValue& colour)
{
    constexpr unsigned size = rampSize;
    std::vector<uint32_t> pixels(size * size);
    // Scaling zero would leave every row black, so grey steps in. The comparison includes alpha:
    // opaque black does not match and does give a black picture.
    const bool grey = colour == Ogre::ColourValue::ZERO;
    for (unsigned row = 0; row < size; ++row)
    {
        // One sixteenth per row: row 0 is black and row 15 reaches 0.9375, so the full colour
        // itself does not appear.
        const float t = row * 0.0625f;
        const Ogre::ColourValue shade =
            grey ? Ogre::ColourValue(t, t, t, 1.0f) : Ogre::ColourValue(colour.r * t, colour.g * t, colour.b * t, 1.0f);
        // Alpha is 1 whatever the colour's own, and the packing matches the A8R8G8B8 layout that
        // saveArgbImage reads.
        const uint32_t packed = shade.getAsARGB();
        for (unsigned column = 0; column < size; ++column)
            pixels[row * size + column] = packed;
    }
    return saveArgbImage(fileName, pixels.data(), size, size);
}
