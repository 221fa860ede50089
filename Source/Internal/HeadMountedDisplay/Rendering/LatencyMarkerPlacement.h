#pragma once
// Where and in what grey the shader-based renderers (GL, Direct3D 10 and 11) draw their latency
// marks: a quad of corners -1..1 placed by a scale and an offset in clip space.

#include <cstdint>

namespace CVR { namespace CAPI {

struct LatencyQuadPlacement
{
    float scaleX, scaleY;
    float offsetX, offsetY;
};

// The grey of a mark from the first colour byte: byte / 255.99, raised to 2.2 when the target
// stores sRGB and the program does not convert itself.
float latencyMarkerGrey(std::uint8_t firstByte, bool raiseToGamma);

// The latency-test mark: a square in the middle of each eye's half (eye 0 left, 1 right).
LatencyQuadPlacement latencyMarkPlacement(int eye);

// The second mark: exactly the top-right pixel of the back buffer.
LatencyQuadPlacement latencyPixelPlacement(int backBufferWidth, int backBufferHeight);

}}  // namespace CVR::CAPI
