#pragma once
// A picture's smaller levels made on the CPU, each level the 2 x 2 average of the one above, for
// textures that get their mipmaps when they are loaded. Left to the GL driver, the software
// renderer makes mipmaps by drawing, and its first such build compiles shaders: before the first
// picture, for the fonts and logos that every start builds.

#include <OgreImage.h>

#include <cstdint>

// The levels below the top that a full chain of the size has (down to 1 x 1), at most cap.
uint32_t mipmapLevelsBelow(uint32_t width, uint32_t height, uint32_t cap);

// The top level of the picture (converted to its own format) with the given number of levels
// below it; a picture that cannot have them comes back with as many as its size allows.
Ogre::Image withMipmapChain(const Ogre::Image& top, uint32_t levels);
