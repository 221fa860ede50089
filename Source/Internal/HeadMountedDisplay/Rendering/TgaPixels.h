#pragma once
// Decodes a true-colour TGA picture (uncompressed or run-length encoded, 24 or 32 bits) into
// RGBA bytes: the warning display's picture reader.

#include <cstdint>

namespace CVR {
class File;
}

namespace CVR { namespace CAPI {

// Returns width x height x 4 bytes (red, green, blue, alpha), rows in file order, allocated
// through the runtime allocator (the caller frees it), or null for a picture of another kind,
// an empty one, or one whose data ends early. 24-bit pixels take the given alpha.
std::uint8_t* loadTgaPixels(File* file, int alpha, int* width, int* height);

}}  // namespace CVR::CAPI
