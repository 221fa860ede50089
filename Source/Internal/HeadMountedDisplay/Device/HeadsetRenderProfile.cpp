/*
 * Turns the device information and a user profile into the per-eye geometry and lens models used
 * for rendering. The build starts from fixed values, lets the eye-cup type choose lens diameter,
 * cup depth and relief, then lets profile values replace pupil distances and relief. The order
 * matters: relief is computed from the cup depth, and the lens models are made last, from the
 * final relief.
 */
#include "HeadMountedDisplay/Device/HeadsetRenderProfile.h"

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Kernel/ProfileManager.h"

#include <string.h>

namespace CVR {

namespace
{
constexpr float shortestNoseToPupil = 0.01f;
constexpr float longestNoseToPupil = 0.06f;
constexpr float longestEyeToPlate = 0.1f;
}

HeadsetRenderProfile::HeadsetRenderProfile()
{
    // The member initialisers would leave 0.012 and 0.032 here; a fresh profile has zeros instead.
    for (EyeProfile& eye : eyes)
    {
        eye.relief = 0;
        eye.noseToPupil = 0;
        eye.lens = LensModel::identity();
    }
}

int eyeCupTypeFromName(const char* name)
{
    static const struct
    {
        const char* name;
        int type;
    } names[] = {{"A", 0}, {"B", 1}, {"C", 2}, {"Orange A", 5}, {"Red A", 6}, {"Pink A", 7}, {"Blue A", 8}};
    if (!name)
        return 0;
    for (const auto& entry : names)
    {
        if (strcmp(name, entry.name) == 0)
            return entry.type;
    }
    return 0;
}

HeadsetRenderProfile HeadsetRenderProfile::build(const DeviceInfo& info, Profile* userProfile, int lensKind, int eyeCupOverride)
{
    HeadsetRenderProfile profile;
    // Without a user profile not even the device values are copied, so the resolution stays 0.
    if (!userProfile)
        return profile;

    profile.deviceType = info.deviceType;
    profile.resolution[0] = info.resolution[0];
    profile.resolution[1] = info.resolution[1];
    profile.screenSize[0] = info.screenSize[0];
    profile.screenSize[1] = info.screenSize[1];
    profile.screenGap = info.screenGap;
    memcpy(profile.displayValues, info.displayValues, sizeof profile.displayValues);
    profile.centreFromTop = info.centreFromTop;
    profile.lensSeparation = info.lensSeparation;
    profile.shutterType = info.shutterType;
    memcpy(profile.displayTiming, info.displayTiming, sizeof profile.displayTiming);
    profile.lensDiameter = 0.035f;
    profile.eyeCupDepth = 0.025f;
    profile.eyeCupType = 0;

    EyeProfile& left = profile.eyes[0];
    left.relief = 0.012f;
    left.noseToPupil = 0.032f;
    left.lens = LensModel();
    left.lens.kind = LensKind_ReciprocalPolynomial;
    const float k[4] = {1.0f, -0.4941653f, 0.5870464f, -0.8418871f};
    memcpy(left.lens.k, k, sizeof k);
    left.lens.maxR = 1.0f;
    left.lens.metresPerTanAngleAtCentre = 0.0449f;
    const float chromatic[4] = {-0.006f, 0, 0.014f, 0};
    memcpy(left.lens.chromaticAberration, chromatic, sizeof chromatic);
    profile.eyes[1] = left;

    char eyeCup[17] = {};
    if (userProfile->copyText("EyeCup", eyeCup, sizeof eyeCup))
    {
        profile.eyeCupType = eyeCupTypeFromName(eyeCup);
        // Type 0 stands for both "A" and an unknown name, so the text itself tells a real "A" from
        // a refusal.
        if (profile.eyeCupType == 0 && strcmp(eyeCup, "A") != 0)
            userProfile->logRefused("EyeCup", "names no eye cup: \"A\" taken");
    }

    // The device type limits the cup: types 0 to 2 turn "Orange A" (5) into 0, while 4, 6 and 7
    // ignore the profile's choice.
    switch (profile.deviceType)
    {
    case 0:
    case 1:
    case 2:
        if (profile.eyeCupType < 0 || profile.eyeCupType > 2)
            profile.eyeCupType = 0;
        break;
    case 4:
        profile.eyeCupType = 4;
        break;
    case 6:
        profile.eyeCupType = 7;
        break;
    case 7:
        profile.eyeCupType = 3;
        break;
    default:
        break;
    }
    // Applied after the device's limits, so an override can select a cup the device type would
    // not.
    if (eyeCupOverride != 13)
        profile.eyeCupType = eyeCupOverride;

    // Cup types without a case, such as 5, keep the diameter, depth and relief set above.
    switch (profile.eyeCupType)
    {
    case 0:
    case 1:
    case 2:
    case 4:
        profile.lensDiameter = 0.035f;
        profile.eyeCupDepth = 0.02357f;
        profile.eyes[0].relief = profile.eyes[1].relief = 0.01f;
        break;
    case 3:
    case 7:
        profile.lensDiameter = 0.04f;
        profile.eyeCupDepth = 0.01965f;
        profile.eyes[0].relief = profile.eyes[1].relief = 0.012f;
        break;
    default:
        break;
    }

    Ptr<Profile> defaults = Ptr<Profile>::adopt(ProfileManager::instance()->defaultProfile(profile.deviceType));
    // This plain pointer may refer to the object held by defaults, which must therefore live until
    // the last read through it.
    Profile* inUse = userProfile->boolValue("CustomEyeRender", true) ? userProfile : defaults.get();

    // Values from the profile files are held to what a head and a headset can be; whatever is
    // refused or clamped is logged with its file.
    float noses[2] = {0.032f, 0.032f};
    if (inUse->boundedFloatValues("EyeToNoseDist", noses, 2, shortestNoseToPupil, longestNoseToPupil) == 2)
    {
        profile.eyes[0].noseToPupil = noses[0];
        profile.eyes[1].noseToPupil = noses[1];
    }
    else
    {
        // Half the IPD goes to each eye: 0.064 gives 0.032.
        profile.eyes[0].noseToPupil = profile.eyes[1].noseToPupil =
            inUse->clampedFloat("IPD", 0.064f, 2 * shortestNoseToPupil, 2 * longestNoseToPupil) * 0.5f;
    }

    float plates[2] = {0, 0};
    int found = inUse->boundedFloatValues("MaxEyeToPlateDist", plates, 2, 0.0f, longestEyeToPlate);
    if (found != 2)
        found = defaults->boundedFloatValues("MaxEyeToPlateDist", plates, 2, 0.0f, longestEyeToPlate);
    if (found == 2)
    {
        // A higher dial setting gives more relief. Dial 3 subtracts 0.007, so a plate distance of
        // 0.04 with cup depth 0.02357 leaves 0.00943. Without two plate distances the cup's relief
        // stays.
        const float dial = (10 - inUse->clampedInt("EyeReliefDial", 3, 0, 10)) * 0.001f;
        profile.eyes[0].relief = plates[0] - profile.eyeCupDepth - dial;
        profile.eyes[1].relief = plates[1] - profile.eyeCupDepth - dial;
    }
    defaults.clear();

    for (EyeProfile& eye : profile.eyes)
        eye.lens = LensModel::forEyeRelief(eye.relief, profile, lensKind);
    return profile;
}

float HeadsetRenderProfile::centrePupilDepth() const
{
    // The two reliefs are averaged, since they can differ: depth 0.02357 with both at 0.01 gives
    // 0.0609.
    return eyeCupDepth + 0.02733f + (eyes[0].relief + eyes[1].relief) * 0.5f;
}

} // namespace CVR
