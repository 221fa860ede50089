#ifndef TEXTURE_PATTERNS_H
#define TEXTURE_PATTERNS_H

#include "Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

// Pattern names a texture entry may use.
const std::vector<std::string>& knownPatterns();

// The texture's pixels, row by row from the top, 4 bytes each in the order red, green,
// blue, alpha. An unknown pattern gives the solid colour.
std::vector<std::uint8_t> buildTexturePixels(const TextureEntry& texture);

#endif
