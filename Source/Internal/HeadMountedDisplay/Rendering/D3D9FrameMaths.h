#pragma once
// The Direct3D 9 renderer's arithmetic that needs no device: the clear colour packed as ARGB,
// the two latency-test rectangles it clears and the marker colour bytes in linear space.

#include <cstdint>

namespace CVR { namespace CAPI { namespace D3D9 {

struct ClearRectangle
{
    int left, top, right, bottom;
};

// Clear colour (red, green, blue, alpha floats) as the device's 32-bit ARGB value, each
// component x 255 truncated. Components outside 0..1 are held to it, so an overbright colour
// cannot spill into its neighbour's byte.
std::uint32_t clearColourArgb(const float rgba[4]);

// The latency-test marker: the centred half of the screen.
ClearRectangle latencyMarkerRectangle(int screenWidth, int screenHeight);

// The second marker: the 5 x 5 square in the top-right corner.
ClearRectangle secondLatencyMarkerRectangle(int screenWidth);

// A marker byte taken from sRGB to linear, as written when sRGB output is on.
std::uint8_t srgbByteToLinear(std::uint8_t value);

// The opaque ARGB colour a marker clears to; with sRGB output its bytes are made linear first.
std::uint32_t latencyMarkerArgb(const std::uint8_t rgb[3], bool srgb);

}}}  // namespace CVR::CAPI::D3D9
