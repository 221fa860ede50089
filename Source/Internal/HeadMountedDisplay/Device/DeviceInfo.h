#pragma once
// The device information the service reports for a headset ("Hmd_GetHmdInfo_1"), in the field
// order of the service's reply. A fresh record holds the values given below.

#include "HeadMountedDisplay/Kernel/String.h"

#include <stdint.h>

namespace CVR {

struct DeviceInfo
{
    String productName;
    String manufacturer;
    uint32_t unusedNumber = 0;
    int32_t deviceType = 0; // the service's numbering: render profile and lens tables
    int32_t resolution[2] = {0, 0};
    float screenSize[2] = {0, 0}; // metres
    float screenGap = 0;
    float centreFromTop = 0;
    float lensSeparation = 0;
    float displayValues[4] = {0, 0, 0, 0};
    int32_t shutterType = 4;
    // Seconds: vsync to next vsync first, pixel persistence fifth.
    float displayTiming[5] = {0, 0, 0, 0, 0};
    int32_t desktopPosition[2] = {0, 0};
    String displayDeviceName;
    int32_t displayShim[5] = {-1, -1, -1, -1, 1};
    int32_t displayId = -1;
    uint8_t desktopFlag = 0;
    String serial;
    int32_t vendorId = -1;
    int32_t productId = -1;
    int32_t firmwareMajor = -1;
    int32_t firmwareMinor = -1;
    float cameraFrustum[4] = {0, 0, 0, 0}; // horizontal and vertical field of view, near, far
};

} // namespace CVR
