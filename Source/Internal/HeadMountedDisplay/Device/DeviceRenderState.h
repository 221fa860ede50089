#pragma once
// Everything a device's rendering geometry is derived from: the device information, the render
// profile, both eyes' distortions and render set-ups, and the capability bits in force.

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Device/EyeDistortion.h"
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"
#include "HeadMountedDisplay/Device/RuntimeRecords.h"

#include <stdint.h>

namespace CVR {

class Profile;
struct DeviceRenderState;

struct EyeRenderSetup
{
    int32_t eye = 0; // 0 left, 1 right
    FovTangents fov;
    int32_t distortedViewport[4] = {0, 0, 0, 0}; // x, y, width, height
    float pixelsPerTanAngleAtCentre[2] = {0, 0};
    float viewAdjust[3] = {0, 0, 0}; // metres

    // The eye's half of the screen for a field of view.
    static EyeRenderSetup build(const DeviceRenderState& state, int eye, const FovTangents& fov);
};

struct DeviceRenderState
{
    DeviceInfo info;
    HeadsetRenderProfile renderProfile;
    EyeDistortion eyeDistortions[2]; // left, right
    EyeRenderSetup eyeRenderSetups[2];
    uint32_t enabledDeviceCaps = 0;
    uint32_t distortionCaps = 0;

    // Builds the render profile from the device information and the user profile (lens kind 2,
    // no eye-cup override) and derives both eyes' distortions from it.
    void updateRenderProfile(Profile* userProfile);
    // Both eyes' render set-ups for their fields of view.
    void buildEyeRenderSetups(const FovTangents fov[2]);
};

// Fills the device handle from the render state; text fields point into the state's information.
void buildDeviceDescription(const DeviceRenderState& state, DeviceDescription* description);

} // namespace CVR
