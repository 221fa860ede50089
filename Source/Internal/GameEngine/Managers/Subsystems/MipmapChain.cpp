/*
 * Works out how many times a picture can be halved and builds an image that holds it together with
 * those smaller levels.
 */
#include "GameEngine/Managers/Subsystems/MipmapChain.h"

#include <OgrePixelFormat.h>

#include <algorithm>

// Sides halve rounding down and stop at 1: 8 x 2 goes to 4 x 1, 2 x 1 and 1 x 1, which is 3
// levels, or 2 under a cap of 2.
uint32_t mipmapLevelsBelow(uint32_t width, uint32_t height, uint32_t cap)
{
    uint32_t levels = 0;
    while (levels < cap && (width > 1 || height > 1))
    {
        width = std::max(1u, width / 2);
        height = std::max(1u, height / 2);
        ++levels;
    }
    return levels;
}

Ogre::Image withMipmapChain(const Ogre::Image& top, uint32_t levels)
{
    levels = mipmapLevelsBelow(top.getWidth(), top.getHeight(), levels);
    Ogre::Image chain;
    chain.create(top.getFormat(), top.getWidth(), top.getHeight(), 1, 1, levels);
    Ogre::PixelUtil::bulkPixelConversion(top.getPixelBox(), chain.getPixelBox(0, 0));
    // Halving with the bilinear filter samples between each 2 x 2 block's texels: their average.
    for (uint32_t level = 1; level <= levels; ++level)
        Ogre::Image::scale(chain.getPixelBox(0, level - 1), chain.getPixelBox(0, level), Ogre::Image::FILTER_BILINEAR);
    return chain;
}
