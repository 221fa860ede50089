/*
 * Computes the grey level and the clip-space placement of the latency marks, with no state kept
 * between calls.
 */
#include "HeadMountedDisplay/Rendering/LatencyMarkerPlacement.h"

#include <cmath>

namespace CVR { namespace CAPI {

float latencyMarkerGrey(std::uint8_t firstByte, bool raiseToGamma)
{
    const float grey = firstByte / 255.99f;
    return raiseToGamma ? std::pow(grey, 2.2f) : grey;
}

LatencyQuadPlacement latencyMarkPlacement(int eye)
{
    return {0.3f, 0.3f, eye == 0 ? -0.5f : 0.5f, 0.0f};
}

LatencyQuadPlacement latencyPixelPlacement(int backBufferWidth, int backBufferHeight)
{
    // The quad is 2 units wide, so a scale of 1 / width covers one pixel: width 1000 gives x from
    // 0.998 to 1.
    const float pixelX = 1.0f / static_cast<float>(backBufferWidth);
    const float pixelY = 1.0f / static_cast<float>(backBufferHeight);
    return {pixelX, pixelY, 1.0f - pixelX, 1.0f - pixelY};
}

}}  // namespace CVR::CAPI
