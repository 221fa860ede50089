#pragma once
// A device render state for the rendering tests, built the way a device state builds it: device
// information of a first-generation headset (1280 x 800, 0.14976 x 0.0936 m screen), its built-in
// default profile as the user profile, the eyes' default fields of view. Needs the runtime
// system started (the profile manager).

#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"
#include "HeadMountedDisplay/Kernel/Profile.h"
#include "HeadMountedDisplay/Kernel/ProfileManager.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"

class TestRenderState
{
public:
    TestRenderState()
    {
        CVR::DeviceInfo& info = state.info;
        info.productName = "Test HS1";
        info.deviceType = 3;
        info.resolution[0] = 1280;
        info.resolution[1] = 800;
        info.screenSize[0] = 0.14976f;
        info.screenSize[1] = 0.0936f;
        info.centreFromTop = 0.0468f;
        info.lensSeparation = 0.0635f;
        info.shutterType = 1;
    }

    // Builds the profile and eye set-ups; the profile manager must be running.
    CVR::DeviceRenderState* get()
    {
        if (!built)
        {
            CVR::Ptr<CVR::Profile> profile =
                CVR::Ptr<CVR::Profile>::adopt(CVR::ProfileManager::instance()->defaultProfile(state.info.deviceType));
            state.updateRenderProfile(profile.get());
            CVR::FovTangents fov[2];
            for (int eye = 0; eye < 2; ++eye)
                fov[eye] = CVR::defaultEyeFov(eye, state.eyeDistortions[eye], state.renderProfile);
            state.buildEyeRenderSetups(fov);
            built = true;
        }
        return &state;
    }

    CVR::DeviceDescription* device() { return nullptr; }
    void setDistortionCaps(uint32_t caps) { state.distortionCaps = caps; }
    void setEnabledDeviceCaps(uint32_t caps) { state.enabledDeviceCaps = caps; }
    int deviceType() const { return state.info.deviceType; }

private:
    CVR::DeviceRenderState state;
    bool built = false;
};
