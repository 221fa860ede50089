#pragma once
// An eye's grid pins for the Direct3D 11 compute path, from the device's render state: each pin
// is the distortion mesh's vertex rule evaluated at the pin's panel position.

#include "HeadMountedDisplay/Rendering/D3D11GridPins.h"

namespace CVR {
struct DeviceRenderState;
}

namespace CVR { namespace CAPI { namespace D3D11 {

// Fills gridPinCount pins for eye 0 (left) or 1 (right). The panel is the render profile's
// resolution; with device capability 0x400 red and blue are sampled at the panel's sub-pixel
// offsets, which the render state does not carry here (they are taken as 0).
void buildEyeGridPins(const DeviceRenderState& renderState, int eye, GridPin* pins);

}}}  // namespace CVR::CAPI::D3D11
