/*
 * Packs one mesh vertex for upload. packDistortionVertex copies positions and tangents unchanged
 * and gets its four colour bytes from vignetteByte and timewarpByte, which both end in scaledByte.
 */
#include "HeadMountedDisplay/Rendering/DistortionVertex.h"

#include <algorithm>
#include <cmath>

namespace CVR { namespace CAPI {

namespace {

// Float to byte after holding the value to 0..1, so that no input can overflow the byte.
std::uint8_t scaledByte(float value)
{
    const float held = std::min(std::max(value, 0.0f), 1.0f);  // NaN falls to 0 here
    // 255.99 lets 1.0 reach 255 without a wrap to 0 at 256; 0.5 gives 127.
    return static_cast<std::uint8_t>(held * 255.99f);
}

}  // namespace

std::uint8_t vignetteByte(float vignette, std::uint32_t distortionCaps, VignetteGamma gamma)
{
    if (!(distortionCaps & distortionCapVignette))
        return 255;
    // The power applies only when the caller asks for it and the sRGB bit is set: 0.5 becomes
    // about 0.233 and so byte 59, against 127 unraised.
    float value = vignette;
    if (gamma == VignetteGamma::RaisedWithSrgb && (distortionCaps & distortionCapSrgb))
        value = std::pow(std::max(value, 0.0f), 2.1f);
    return scaledByte(value);
}

std::uint8_t timewarpByte(float timewarpFactor)
{
    return scaledByte(timewarpFactor);
}

DistortionVertex packDistortionVertex(const float screenPosition[2], float timewarpFactor, float vignette,
                                      const float tangentRed[2], const float tangentGreen[2],
                                      const float tangentBlue[2], std::uint32_t distortionCaps,
                                      VignetteGamma gamma)
{
    DistortionVertex vertex;
    for (int i = 0; i < 2; ++i)
    {
        vertex.position[i] = screenPosition[i];
        vertex.tangentRed[i] = tangentRed[i];
        vertex.tangentGreen[i] = tangentGreen[i];
        vertex.tangentBlue[i] = tangentBlue[i];
    }
    // One shade fills red, green and blue, leaving alpha free for the timewarp factor.
    const std::uint8_t shade = vignetteByte(vignette, distortionCaps, gamma);
    vertex.colour[0] = shade;
    vertex.colour[1] = shade;
    vertex.colour[2] = shade;
    vertex.colour[3] = timewarpByte(timewarpFactor);
    return vertex;
}

}}  // namespace CVR::CAPI
