#pragma once
// The device information the display service reports for a created device.

#include "HeadMountedDisplay/Kernel/String.h"

#include <cstdint>

namespace CVR
{
namespace CAPI
{
struct DeviceInfo
{
    String productName;
    String manufacturer;
    uint32_t unreadNumber = 0;
    int32_t deviceType = 0;
    int32_t resolutionWidth = 0;
    int32_t resolutionHeight = 0;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float screenGap = 0.0f;
    float centreFromTop = 0.0f;
    float lensSeparation = 0.0f;
    float furtherDisplayValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t shutterType = 4;
    float displayTiming[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // vsync-to-next-vsync first, pixel persistence fifth
    int32_t desktopX = 0;
    int32_t desktopY = 0;
    String displayDeviceName;
    int32_t displayShimBlock[5] = {-1, -1, -1, -1, 1};
    int32_t displayId = -1;
    uint8_t desktopFlag = 0;
    String printedSerial;
    int32_t vendorId = -1;
    int32_t productId = -1;
    int32_t firmwareMajor = -1;
    int32_t firmwareMinor = -1;
    float cameraHorizontalFov = 0.0f;
    float cameraVerticalFov = 0.0f;
    float cameraNear = 0.0f;
    float cameraFar = 0.0f;
};
} // namespace CAPI
} // namespace CVR
