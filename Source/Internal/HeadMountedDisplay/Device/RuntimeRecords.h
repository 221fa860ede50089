#pragma once
// The flat records that cross the runtime's entry points, fields in their fixed order.

#include <stdint.h>

namespace CVR {

// Tangents of the half angles of a field of view, all positive for a normal one.
struct FovTangents
{
    float up = 0;
    float down = 0;
    float left = 0;
    float right = 0;
};

struct ScaleOffset
{
    float scale[2] = {0, 0};
    float offset[2] = {0, 0};
};

// Row-major: row r, column c at index 4r + c.
struct RowMatrix4
{
    float m[16] = {};
    float& at(int row, int column) { return m[4 * row + column]; }
    float at(int row, int column) const { return m[4 * row + column]; }
};

// The device handle handed to the application; the runtime owns it.
struct DeviceDescription
{
    void* deviceState = nullptr; // the handle target; null means no state
    int32_t type = 0;            // 3 "HS1", 6 "HS2", otherwise 7
    const char* productName = nullptr;
    const char* manufacturer = nullptr;
    int16_t vendorId = 0;
    int16_t productId = 0;
    char serialNumber[24] = {};
    int16_t firmwareMajor = 0;
    int16_t firmwareMinor = 0;
    float cameraFrustum[4] = {0, 0, 0, 0};
    uint32_t deviceCaps = 0;
    uint32_t trackingCaps = 0;
    uint32_t distortionCaps = 0;
    FovTangents defaultEyeFov[2];
    FovTangents maxEyeFov[2];
    int32_t eyeRenderOrder[2] = {0, 1};
    int32_t resolution[2] = {0, 0};
    int32_t windowPosition[2] = {0, 0};
    const char* displayDeviceName = nullptr;
    int32_t displayId = 0;
};

// One vertex of the distortion mesh (40 bytes).
struct DistortionMeshVertex
{
    float screenPosition[2]; // NDC of the whole screen
    float timewarpFactor;    // 0 at the start of scan-out .. 1 at its end
    float vignetteFactor;
    float tanRed[2];
    float tanGreen[2];
    float tanBlue[2];
};
static_assert(sizeof(DistortionMeshVertex) == 40, "the renderers read 40-byte vertices");

struct DistortionMeshRecord
{
    DistortionMeshVertex* vertices = nullptr;
    uint16_t* indices = nullptr; // three per triangle
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
};

} // namespace CVR
