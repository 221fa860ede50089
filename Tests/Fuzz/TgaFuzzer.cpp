// Fuzzes the head-mounted-display runtime's TGA picture decoder through its memory file: any
// bytes either decode into a block of exactly width x height x 4 bytes or are refused.
#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Rendering/MemoryFile.h"
#include "HeadMountedDisplay/Rendering/TgaPixels.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    CVR::MemoryFile file(data, static_cast<int>(size));
    int width = 0, height = 0;
    uint8_t* pixels = CVR::CAPI::loadTgaPixels(&file, 255, &width, &height);
    if (pixels)
    {
        // Touch the whole block: a block shorter than the picture is caught by the sanitizer.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; i += 61)
            sum += pixels[i];
        sum += pixels[bytes - 1];
        if (width <= 0 || height <= 0)
            std::abort();
        CVR::Allocator::current()->free(pixels);
        (void)sum;
    }
    return 0;
}
