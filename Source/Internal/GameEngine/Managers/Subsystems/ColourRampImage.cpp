#include "GameEngine/Managers/Subsystems/ColourRampImage.h"

#include "GameEngine/Managers/LogManager.h"

#include <OgreColourValue.h>
#include <OgreImage.h>
#include <OgrePixelFormat.h>

#include <cstdint>
#include <exception>
#include <vector>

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
        const Ogre::PixelBox source(width, height, 1, Ogre::PF_A8R8G8B8, const_cast<void*>(pixels));
        const Ogre::PixelBox target(width, height, 1, Ogre::PF_BYTE_RGBA, rgba.data());
        Ogre::PixelUtil::bulkPixelConversion(source, target);
        Ogre::Image image;
        image.loadDynamicImage(rgba.data(), width, height, 1, Ogre::PF_BYTE_RGBA);
        image.save(fileName);
        return true;
    }
    catch (const std::exception& error)
    {
        logLine("Image \"" + fileName + "\" could not be written: " + error.what());
        return false;
    }
}

bool saveColourRampImage(const std::string& fileName, const Ogre::ColourValue& colour)
{
    constexpr unsigned size = 16;
    std::vector<uint32_t> pixels(size * size);
    const bool grey = colour == Ogre::ColourValue::ZERO;
    for (unsigned row = 0; row < size; ++row)
    {
        const float t = row * 0.0625f;
        const Ogre::ColourValue shade =
            grey ? Ogre::ColourValue(t, t, t, 1.0f) : Ogre::ColourValue(colour.r * t, colour.g * t, colour.b * t, 1.0f);
        const uint32_t packed = shade.getAsARGB();
        for (unsigned column = 0; column < size; ++column)
            pixels[row * size + column] = packed;
    }
    return saveArgbImage(fileName, pixels.data(), size, size);
}
