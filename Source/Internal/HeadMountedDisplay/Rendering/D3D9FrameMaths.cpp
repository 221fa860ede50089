/*
 * Plain arithmetic for clear colours and marker rectangles, with no state kept between calls.
 * Colours are cut to bytes one component at a time and then shifted into place, alpha on top.
 */
#include "HeadMountedDisplay/Rendering/D3D9FrameMaths.h"

#include <algorithm>
#include <cmath>

namespace CVR { namespace CAPI { namespace D3D9 {

namespace {

std::uint32_t componentByte(float value)
{
    const float held = std::min(std::max(value, 0.0f), 1.0f);  // NaN falls to 0 here
    return static_cast<std::uint32_t>(held * 255.0f);
}

}  // namespace

std::uint32_t clearColourArgb(const float rgba[4])
{
    return componentByte(rgba[3]) << 24 | componentByte(rgba[0]) << 16 | componentByte(rgba[1]) << 8 |
           componentByte(rgba[2]);
}

ClearRectangle latencyMarkerRectangle(int screenWidth, int screenHeight)
{
    // Multiplying by 3 before dividing keeps the rounding small: a width of 1366 gives 341 to
    // 1024.
    return {screenWidth / 4, screenHeight / 4, 3 * screenWidth / 4, 3 * screenHeight / 4};
}

ClearRectangle secondLatencyMarkerRectangle(int screenWidth)
{
    return {screenWidth - 5, 0, screenWidth, 5};
}

std::uint8_t srgbByteToLinear(std::uint8_t value)
{
    const double x = value / 255.0;
    double linear;
    // Bytes up to 10 take the straight segment, where the factor 255 cancels out, so 10 gives 0.77
    // and truncates to 0; 128 takes the curve and gives 55.
    if (x <= 0.04045)
        linear = value / 12.92;
    else
        linear = 255.0 * std::pow((x + 0.055) / 1.055, 2.4);
    const int truncated = static_cast<int>(linear);
    return static_cast<std::uint8_t>(std::min(std::max(truncated, 0), 255));
}

std::uint32_t latencyMarkerArgb(const std::uint8_t rgb[3], bool srgb)
{
    std::uint32_t bytes[3];
    for (int i = 0; i < 3; ++i)
        bytes[i] = srgb ? srgbByteToLinear(rgb[i]) : rgb[i];
    return 0xFF000000u | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

}}}  // namespace CVR::CAPI::D3D9
