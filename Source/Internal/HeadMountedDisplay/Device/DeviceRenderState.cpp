/*
 * Turns the device information into the geometry each eye is drawn with and into the description
 * handed out for the device. The steps build on each other: updateRenderProfile derives the
 * profile and both distortions, and buildEyeRenderSetups and buildDeviceDescription read those
 * results. After a change to the device information, updateRenderProfile has to run again before
 * the other two.
 */
#include "HeadMountedDisplay/Device/DeviceRenderState.h"

#include "HeadMountedDisplay/Device/StereoGeometry.h"

#include <string.h>

namespace CVR {

EyeRenderSetup EyeRenderSetup::build(const DeviceRenderState& state, int eye, const FovTangents& fov)
{
    const HeadsetRenderProfile& profile = state.renderProfile;
    EyeRenderSetup setup;
    setup.eye = eye;
    setup.fov = fov;
    const int width = profile.resolution[0];
    // At a width of 1920 the right half starts at 960 and both halves are 960 wide. At an odd
    // width of 1281 it starts at 641 with 640 columns each, so the middle column belongs to
    // neither eye.
    setup.distortedViewport[0] = eye == 0 ? 0 : (width + 1) / 2;
    setup.distortedViewport[1] = 0;
    setup.distortedViewport[2] = width / 2;
    setup.distortedViewport[3] = profile.resolution[1];
    // Both eyes take the left eye's pixel density.
    setup.pixelsPerTanAngleAtCentre[0] = state.eyeDistortions[0].pixelsPerTanAngleAtCentre[0];
    setup.pixelsPerTanAngleAtCentre[1] = state.eyeDistortions[0].pixelsPerTanAngleAtCentre[1];
    const float meanRelief = (profile.eyes[0].relief + profile.eyes[1].relief) * 0.5f;
    const EyeProfile& own = profile.eyes[eye == 0 ? 0 : 1];
    // The sideways shift is positive for the left eye and negative for the right.
    setup.viewAdjust[0] = eye == 0 ? own.noseToPupil : -own.noseToPupil;
    setup.viewAdjust[1] = 0;
    // Reliefs of 0.010 and 0.014 have a mean of 0.012, which gives the left eye +0.002 and the
    // right eye -0.002.
    setup.viewAdjust[2] = meanRelief - own.relief;
    return setup;
}

void DeviceRenderState::updateRenderProfile(Profile* userProfile)
{
    renderProfile = HeadsetRenderProfile::build(info, userProfile, LensKind_Spline, 13);
    // The distortions read the profile built just above; here the eyes are numbered 1 and 2, not 0
    // and 1.
    eyeDistortions[0] = EyeDistortion::build(1, renderProfile);
    eyeDistortions[1] = EyeDistortion::build(2, renderProfile);
}

void DeviceRenderState::buildEyeRenderSetups(const FovTangents fov[2])
{
    for (int eye = 0; eye < 2; ++eye)
        eyeRenderSetups[eye] = EyeRenderSetup::build(*this, eye, fov[eye]);
}

void buildDeviceDescription(const DeviceRenderState& state, DeviceDescription* description)
{
    const DeviceInfo& info = state.info;
    const char* product = info.productName.toCStr();
    const bool hs1 = strstr(product, "HS1") != nullptr;
    const bool hs2 = strstr(product, "HS2") != nullptr;
    description->type = hs1 ? 3 : hs2 ? 6 : 7;
    // This pointer stays good only while the state lives and its product name is unchanged.
    description->productName = product;
    description->manufacturer = info.manufacturer.toCStr();
    description->vendorId = static_cast<int16_t>(info.vendorId);
    description->productId = static_cast<int16_t>(info.productId);
    memset(description->serialNumber, 0, sizeof description->serialNumber);
    // The serial number is copied, not pointed to; the cleared last byte keeps a cut-off text
    // terminated.
    strncpy(description->serialNumber, info.serial.toCStr(), sizeof description->serialNumber - 1);
    description->firmwareMajor = static_cast<int16_t>(info.firmwareMajor);
    description->firmwareMinor = static_cast<int16_t>(info.firmwareMinor);
    memcpy(description->cameraFrustum, info.cameraFrustum, sizeof description->cameraFrustum);
    description->deviceCaps = info.desktopFlag ? 0x1009 : 0x1001;
    description->trackingCaps = 0x30;
    description->distortionCaps = 0x1076B;
    // Without the desktop flag, an HS2 ends up with device bits 0x1281, tracking bits 0x70 and
    // distortion bits 0x107EB.
    if (hs2)
    {
        description->deviceCaps |= 0x280;
        description->trackingCaps |= 0x40;
        description->distortionCaps |= 0x80;
    }
    for (int eye = 0; eye < 2; ++eye)
    {
        description->defaultEyeFov[eye] =
            defaultEyeFov(eye, state.eyeDistortions[eye], state.renderProfile, defaultMaxEyeRotation);
        description->maxEyeFov[eye] = physicalScreenFov(state.eyeDistortions[eye]);
    }
    // Shutter type 3 puts the right eye first; any other type starts with the left.
    description->eyeRenderOrder[0] = info.shutterType == 3 ? 1 : 0;
    description->eyeRenderOrder[1] = info.shutterType == 3 ? 0 : 1;
    description->resolution[0] = info.resolution[0];
    description->resolution[1] = info.resolution[1];
    description->windowPosition[0] = info.desktopPosition[0];
    description->windowPosition[1] = info.desktopPosition[1];
    description->displayDeviceName = info.displayDeviceName.toCStr();
    description->displayId = info.displayId;
}

} // namespace CVR
