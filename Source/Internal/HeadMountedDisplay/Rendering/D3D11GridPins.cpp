/*
 * Builds the pin grid by turning each pin's pixel into a screen position and asking the sampler
 * callback for the distortion there. The callback runs three times a pin, and one channel's
 * coordinates are kept from each result. The byte helpers pack the green sample's vignette and
 * timewarp.
 */
#include "HeadMountedDisplay/Rendering/D3D11GridPins.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CVR { namespace CAPI { namespace D3D11 {

std::uint8_t pinVignetteByte(float vignette)
{
    // Maps -1 to 0, 0 to 127 and 1 to 255. Scaling by 255.999 instead of 256 keeps a full 1 from
    // reaching 256, which would not fit the byte.
    const float held = std::min(std::max(vignette * 0.5f + 0.5f, 0.0f), 1.0f);
    return static_cast<std::uint8_t>(std::floor(held * 255.999f));
}

std::uint8_t pinTimewarpByte(float timewarpFactor)
{
    const float held = std::min(std::max(timewarpFactor, 0.0f), 1.0f);
    return static_cast<std::uint8_t>(std::floor(held * 255.999f));
}

void pinScreenPosition(float x, float y, int panelWidth, int panelHeight, float& u, float& v)
{
    // Reduces to u = 1 - 4x / width, falling from 1 at x = 0 to -1 at half the width; v rises from
    // -1 at y = 0 to 1 at y = height.
    u = (0.5f - x / (static_cast<float>(panelWidth) / 2.0f)) * 2.0f;
    v = (y / static_cast<float>(panelHeight) - 0.5f) * 2.0f;
}

void buildGridPins(GridPin* pins, const PinPanel& panel, PinSampler sample, void* context)
{
    // Also clears the pins' trailing zero bytes, which nothing below writes.
    std::memset(pins, 0, sizeof(GridPin) * gridPinCount);
    for (int column = 0; column < gridPinsPerSide; ++column)
    {
        for (int row = 0; row < gridPinsPerSide; ++row)
        {
            const float x = static_cast<float>(gridPinSpacing * column);
            const float y = static_cast<float>(gridPinSpacing * row);
            float redX = x, redY = y, blueX = x, blueY = y;
            if (panel.subpixelOffsets)
            {
                redX += panel.redOffset[0];
                redY += panel.redOffset[1];
                blueX += panel.blueOffset[0];
                blueY += panel.blueOffset[1];
            }
            float u, v;
            pinScreenPosition(redX, redY, panel.width, panel.height, u, v);
            const PinSample red = sample(u, v, context);
            pinScreenPosition(x, y, panel.width, panel.height, u, v);
            const PinSample green = sample(u, v, context);
            pinScreenPosition(blueX, blueY, panel.width, panel.height, u, v);
            const PinSample blue = sample(u, v, context);

            // Rows are adjacent in memory: column 2, row 3 is element 259, at pixel (32, 48).
            GridPin& pin = pins[gridPinIndex(column, row)];
            std::memcpy(pin.tangentRed, red.tangentRed, sizeof pin.tangentRed);
            std::memcpy(pin.tangentGreen, green.tangentGreen, sizeof pin.tangentGreen);
            std::memcpy(pin.tangentBlue, blue.tangentBlue, sizeof pin.tangentBlue);
            const std::uint8_t shade = pinVignetteByte(green.vignette);
            pin.vignette[0] = shade;
            pin.vignette[1] = shade;
            pin.vignette[2] = shade;
            pin.timewarp = pinTimewarpByte(green.timewarpFactor);
        }
    }
}

}}}  // namespace CVR::CAPI::D3D11
