#pragma once
// The Direct3D 11 compute path's grid pins: a 128 x 128 grid over the panel, one pin every 16
// pixels, each holding the three channel coordinates and the vignette and timewarp bytes of the
// distortion at that point. The grid is plain computation; only its upload needs a device.

#include <cstdint>

namespace CVR { namespace CAPI { namespace D3D11 {

struct GridPin
{
    float tangentRed[2];
    float tangentGreen[2];
    float tangentBlue[2];
    std::uint8_t vignette[3];
    std::uint8_t timewarp;
    std::uint8_t zero[4];
};
static_assert(sizeof(GridPin) == 32, "a grid pin is 32 bytes");

constexpr int gridPinsPerSide = 128;
constexpr int gridPinCount = gridPinsPerSide * gridPinsPerSide;
constexpr int gridPinSpacing = 16;

// Element index of the pin of column c, row r.
constexpr int gridPinIndex(int column, int row)
{
    return gridPinsPerSide * column + row;
}

// Vignette byte of a pin: floor(clamp(v x 0.5 + 0.5, 0, 1) x 255.999).
std::uint8_t pinVignetteByte(float vignette);

// Timewarp byte of a pin: floor(t x 255.999), t held to 0..1.
std::uint8_t pinTimewarpByte(float timewarpFactor);

// The screen position (u, v) the distortion is evaluated at for a panel pixel (x, y).
void pinScreenPosition(float x, float y, int panelWidth, int panelHeight, float& u, float& v);

// One channel's evaluation of the distortion at a screen position: what the mesh builder's vertex
// rule gives there.
struct PinSample
{
    float tangentRed[2];
    float tangentGreen[2];
    float tangentBlue[2];
    float vignette;
    float timewarpFactor;
};

struct PinPanel
{
    int width, height;            // panel resolution in pixels
    bool subpixelOffsets;         // device capability 0x400: red and blue sampled at their offsets
    float redOffset[2];           // sub-pixel offsets in pixels
    float blueOffset[2];
};

// Fills the 128 x 128 pins (element 128c + r). sample(u, v, context) evaluates the distortion at a
// screen position; the pin takes red from the red position's sample, green, vignette and timewarp
// from the green one, blue from the blue one.
using PinSampler = PinSample (*)(float u, float v, void* context);
void buildGridPins(GridPin* pins, const PinPanel& panel, PinSampler sample, void* context);

}}}  // namespace CVR::CAPI::D3D11
