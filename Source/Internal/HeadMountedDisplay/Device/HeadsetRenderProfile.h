#pragma once
// The render profile of a headset: screen geometry, eye positions and one lens model per eye,
// derived from the device information and the user's profile.

#include "HeadMountedDisplay/Device/LensModel.h"

#include <stdint.h>

namespace CVR {

class Profile;
struct DeviceInfo;

struct EyeProfile
{
    float relief = 0.012f;     // metres from the eye to the lens
    float noseToPupil = 0.032f;
    LensModel lens;
};

struct HeadsetRenderProfile
{
    int32_t deviceType = 0;
    int32_t resolution[2] = {0, 0};
    float screenSize[2] = {0, 0};
    float screenGap = 0;
    float displayValues[4] = {0, 0, 0, 0};
    float centreFromTop = 0;
    float lensSeparation = 0;
    float lensDiameter = 0;
    float eyeCupDepth = 0;
    int32_t eyeCupType = 0;
    int32_t shutterType = 4;
    float displayTiming[5] = {0, 0, 0, 0, 0};
    EyeProfile eyes[2]; // left, right

    // A fresh profile: everything 0 but shutter type 4 and identity lenses.
    HeadsetRenderProfile();

    // Built from the device information and the user profile (none: the fresh profile). The
    // device state passes lens kind 2 and no eye-cup override (13).
    static HeadsetRenderProfile build(const DeviceInfo& info, Profile* userProfile, int lensKind = LensKind_Spline,
                                      int eyeCupOverride = 13);

    // Sent to the service as "CenterPupilDepth".
    float centrePupilDepth() const;
};

// "A" 0, "B" 1, "C" 2, "Orange A" 5, "Red A" 6, "Pink A" 7, "Blue A" 8; anything else 0.
int eyeCupTypeFromName(const char* name);

} // namespace CVR
