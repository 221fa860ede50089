/*
 * Holds all the runtime knows about one headset and ties its parts together. create asks the
 * service for the device, refuses unusable values and opens the shared sensor block; the
 * constructor derives the render profile and public description and enters the state in allStates.
 * configureRendering then builds the renderer and warning display, which are handed pointers to
 * the description, render state and, for the renderer, the frame timing. Those must therefore
 * outlive them, which sets the order of the destructor.
 */
#include "HeadMountedDisplay/Device/HMDState.h"

#include "HeadMountedDisplay/Device/DisplayDiscovery.h"
#include "HeadMountedDisplay/Device/DisplayShim.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/Profile.h"
#include "HeadMountedDisplay/Kernel/ProfileManager.h"
#include "HeadMountedDisplay/Rendering/DistortionRenderer.h"
#include "HeadMountedDisplay/Rendering/HSWDisplay.h"
#include "HeadMountedDisplay/Service/SharedMemory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace CVR
{
namespace CAPI
{
namespace
{
// Metres: a centring position farther than this from the tracker's origin is no centre.
constexpr double farthestCentre = 100.0;
}

List<HMDState>& HMDState::allStates()
{
    // Built on first use. States add themselves in the constructor and leave in the destructor, so
    // the list does not own them.
    static List<HMDState> states;
    return states;
}

HMDState* HMDState::fromDescription(const DeviceDescription* description)
{
    if(description == nullptr || description->deviceState == nullptr)
        return nullptr;
    // Goes back through the same base type that initRenderState stored, so that any pointer
    // adjustment between the two classes is undone.
    return static_cast<HMDState*>(static_cast<cvrHmdStruct*>(description->deviceState));
}

// Returns the name of the first value that fails, for use in the error message, or null when all
// pass.
const char* HMDState::unusableDeviceValue(const DeviceInfo& info)
{
    // A NaN fails both comparisons, so these two checks refuse it without a separate test.
    const auto within = [](float value, float lowest, float highest) { return value >= lowest && value <= highest; };
    const auto positive = [](float value, float highest) { return value > 0.0f && value <= highest; };
    for(int i = 0; i < 2; ++i)
    {
        if(info.resolution[i] < 1 || info.resolution[i] > largestResolution)
            return "resolution";
        if(!positive(info.screenSize[i], 1.0f))
            return "screen size";
    }
    if(!within(info.screenGap, 0.0f, 0.1f))
        return "screen gap";
    if(!positive(info.centreFromTop, 1.0f))
        return "centre from top";
    if(!positive(info.lensSeparation, 0.2f))
        return "lens separation";
    // The frame length must be above zero, while the other four timings may be zero.
    if(!positive(info.displayTiming[0], 1.0f))
        return "vsync interval";
    for(int i = 1; i < 5; ++i)
        if(!within(info.displayTiming[i], 0.0f, 1.0f))
            return "display timing";
    for(float value : info.displayValues)
        if(!std::isfinite(value))
            return "display values";
    for(float value : info.cameraFrustum)
        if(!std::isfinite(value))
            return "camera frustum";
    return nullptr;
}

HMDState* HMDState::create(Service::NetClient* client, const Service::DeviceNetworkInfo& networkInfo)
{
    // Whatever fails here, the device the service created is released once: by the state's
    // destructor once a state exists, here before that.
    if(client == nullptr)
        return nullptr;
    DeviceInfo info;
    String failure;
    if(!client->getHmdInfo(networkInfo.netId, info, &failure))
    {
        String error("The service did not describe the device");
        if(!failure.isEmpty())
            error = error + ": " + failure.toCStr();
        logError("[HMDState] %s", error.toCStr());
        client->setLastError(error.toCStr());
        // No state exists yet to do this in its destructor, so the device is released by hand on
        // this path and the next.
        client->releaseHmd(networkInfo.netId);
        return nullptr;
    }
    // Sizes, resolution, separation and timings from another process feed every division of
    // the render geometry: zero, negative or huge ones would give NaN views or overflow.
    if(const char* value = unusableDeviceValue(info))
    {
        logError("[HMDState] The service reported an unusable %s: device refused", value);
        client->setLastError((String("The service reported an unusable ") + value).toCStr());
        client->releaseHmd(networkInfo.netId);
        return nullptr;
    }

    // The shim is shared by the whole process, so it holds the values of the device created last.
    // It is set only after the values have passed the checks.
    Win32::DisplayShim::instance()->setFromServiceBlock(info.displayShim);

    const DeviceProfileKey key(info.productName.toCStr(), info.deviceType, info.serial.toCStr(), info.productId);
    Profile* userProfile = ProfileManager::instance()->defaultUserProfile(key);

    // From here on the state's destructor releases the device, and the code below must not do so
    // itself.
    HMDState* state = new HMDState(networkInfo, info, userProfile, client);

    SharedMemoryParameters parameters;
    parameters.name = networkInfo.sharedMemoryName.toCStr();
    parameters.size = sensorBlockSize;
    parameters.openMode = SharedMemoryOpenOnly;
    parameters.rights = 1;
    parameters.access = SharedMemoryReadOnly;
    state->sharedMemory = SharedMemoryFactory::instance()->open(parameters);
    // The block must be at least as large as the layout the sensor reader expects, or reads would
    // run past its end.
    if(!state->sharedMemory || state->sharedMemory->getSize() < sensorBlockSize ||
       state->sharedMemory->getData() == nullptr)
    {
        // The block's own line (refused name, missing, too small) was logged as it was opened.
        client->setLastError("The service's sensor block cannot be opened whole");
        // Deleting also takes the state out of allStates and releases the device at the service.
        delete state;
        state = nullptr;
    }
    else
        state->sensorReader.setBlockFile(state->sharedMemory->getDescriptor());

    // Gives up the reference held by this function, whether or not the sensor block could be
    // opened.
    if(userProfile != nullptr)
        userProfile->release();
    return state;
}

HMDState::HMDState(const Service::DeviceNetworkInfo& networkInfo, const DeviceInfo& deviceInfo, Profile* userProfile,
                   Service::NetClient* client)
    : profile(userProfile), client(client), netId(uint32_t(networkInfo.netId)), networkInfo(networkInfo),
      deviceInfo(deviceInfo), frameTiming(true, DisplayDiscovery::isCompatibilityMode(false))
{
    // Runs before the state joins the list, so whoever finds it there sees a finished description
    // and render profile.
    initRenderState(userProfile);
    allStates().pushFront(this);
}

void HMDState::initRenderState(Profile* userProfile)
{
    renderState.info = deviceInfo;
    // Comes before the description and the frame timing, which are both filled from the result.
    updateRenderProfile(userProfile);

    void* memory = Allocator::current()->allocate(sizeof(DeviceDescription));
    // The memory comes from the runtime allocator, so the object is constructed in place and the
    // destructor has to take it apart in the same two steps. If allocation fails, description
    // stays null and later uses test for that.
    description = memory != nullptr ? new(memory) DeviceDescription() : nullptr;
    if(description != nullptr)
    {
        buildDeviceDescription(renderState, description);
        description->deviceState = static_cast<cvrHmdStruct*>(this);
    }

    frameTiming.setRenderProfile(renderState.renderProfile);
    renderingConfigured = false;
    frameTimingBegun = false;

    if(!warningDisplay)
    {
        // No graphics interface is chosen yet, so it is created for 0. configureRendering replaces
        // it if the interface it is given differs.
        warningDisplay = Ptr<HSWDisplay>::adopt(HSWDisplay::create(0, description, &renderState));
        if(warningDisplay)
            warningDisplay->setEnabled(userProfile == nullptr || userProfile->boolValue("HSW", true));
    }
}

void HMDState::updateRenderProfile(Profile* userProfile)
{
    renderState.updateRenderProfile(userProfile);
    if(client == nullptr)
        return;
    client->setNumberValue(int32_t(netId), "CenterPupilDepth", double(renderState.renderProfile.centrePupilDepth()));

    float neckEye[2] = {0.0805f, 0.075f};
    // Unless both values are read and within 0 to 0.5, both defaults are restored, so a half-read
    // pair is never used.
    if(userProfile != nullptr && userProfile->boundedFloatValues("NeckEyeDistance", neckEye, 2, 0.0f, 0.5f) != 2)
    {
        neckEye[0] = 0.0805f;
        neckEye[1] = 0.075f;
    }
    // The second value becomes the height (y) and the first, negated, the depth (z): the defaults
    // give 0, 0.075, -0.0805.
    const double neckModel[3] = {0.0, double(neckEye[1]), -double(neckEye[0])};
    client->setNumberValues(int32_t(netId), "NeckModelVector3f", neckModel, 3);

    // Four orientation values with the scalar part last, then three of position; the starting
    // value is no rotation at the origin.
    double centred[7] = {0, 0, 0, 1, 0, 0, 0};
    if(userProfile != nullptr && userProfile->exactDoubleValues("CenteredFromWorld", centred, 7) == 7)
    {
        // A centring pose must be a usable rotation and a position within reach of the tracker;
        // anything else (1e308 among them) would make every head pose unusable.
        PoseRecord centre;
        for(int i = 0; i < 4; ++i)
            centre.orientation[i] = float(centred[i]);
        for(int i = 0; i < 3; ++i)
            centre.position[i] = float(centred[4 + i]);
        bool withinReach = true;
        // The distance is tested on the original doubles, and a NaN fails the comparison, so it
        // counts as out of reach.
        for(int i = 0; i < 3; ++i)
            withinReach = withinReach && std::fabs(centred[4 + i]) <= farthestCentre;
        if(!SensorStateReader::makeUsable(centre) || !withinReach)
        {
            char why[200];
            snprintf(why, sizeof why, "holds [%g, %g, %g, %g, %g, %g, %g], no usable pose: refused", centred[0],
                     centred[1], centred[2], centred[3], centred[4], centred[5], centred[6]);
            userProfile->logRefused("CenteredFromWorld", why);
        }
        else
        {
            // The orientation is taken as makeUsable left it, the position from the profile's
            // doubles at full precision.
            for(int i = 0; i < 4; ++i)
                sensorReader.centredFromWorld.orientation[i] = double(centre.orientation[i]);
            for(int i = 0; i < 3; ++i)
                sensorReader.centredFromWorld.position[i] = centred[4 + i];
        }
    }
}

bool HMDState::configureTracking(uint32_t supportedCaps, uint32_t requiredCaps)
{
    // With no service there is nothing to configure, and that counts as success.
    if(client == nullptr)
        return true;
    return client->configureTracking(int32_t(netId), supportedCaps, requiredCaps);
}

float HMDState::getFloat(const char* key, float defaultValue)
{
    if(key == nullptr)
        return defaultValue;
    // Sources are asked in a fixed order: the device's own values, then the service for properties
    // it keeps, then the user profile, then the caller's default. A profile therefore cannot
    // override the lens separation or the display timing named here.
    if(std::strcmp(key, "LensSeparation") == 0)
        return deviceInfo.lensSeparation;
    if(std::strcmp(key, "VsyncToNextVsync") == 0)
        return deviceInfo.displayTiming[0];
    if(std::strcmp(key, "PixelPersistence") == 0)
        return deviceInfo.displayTiming[4];
    if(client != nullptr && Service::NetSessionCommon::isServiceProperty(3, key))
        return float(client->getNumberValue(int32_t(netId), key, double(defaultValue)));
    if(profile)
        return profile->floatValue(key, defaultValue);
    return defaultValue;
}

TrackingStateRecord HMDState::predictTrackingState(double absoluteSeconds)
{
    TrackingState state;
    sensorReader.getStateAt(absoluteSeconds, state);
    // The pose is still returned, but with the connection gone the flags are cleared so that old
    // sensor data does not pass as current tracking.
    if(client == nullptr || !client->isConnected(false, false))
        state.statusFlags = 0;
    return state.toRecord();
}

bool HMDState::configureRendering(const RenderApiConfig* config, uint32_t distortionCaps, const FovTangents eyeFov[2],
                                  EyeRenderSetup eyeSetupsOut[2])
{
    // A null configuration tears rendering down, and the destructor uses it for that.
    if(config == nullptr)
    {
        if(warningDisplay)
        {
            warningDisplay->shutdown();
            warningDisplay.clear();
        }
        renderer.clear();
        renderingConfigured = false;
        return true;
    }

    // A renderer is tied to its graphics interface. When the interface changes, both objects are
    // dropped and built again below; otherwise the renderer is kept and only initialized again.
    if(renderer && renderer->getRenderApi() != config->api)
    {
        renderer.clear();
        if(warningDisplay)
        {
            warningDisplay->shutdown();
            warningDisplay.clear();
        }
    }
    renderState.enabledDeviceCaps = enabledDeviceCaps;
    // Capabilities the description does not offer are masked out, and without a description none
    // remain.
    renderState.distortionCaps = distortionCaps & (description != nullptr ? description->distortionCaps : 0);
    // A null eyeFov keeps the eye setups from an earlier call, and those are what the caller gets
    // back.
    if(eyeFov != nullptr)
        renderState.buildEyeRenderSetups(eyeFov);
    if(eyeSetupsOut != nullptr)
    {
        eyeSetupsOut[0] = renderState.eyeRenderSetups[0];
        eyeSetupsOut[1] = renderState.eyeRenderSetups[1];
    }
    // Clears earlier measurements, so the timewarp offset is 0 until new distortion times have
    // been collected. Bit 0x200 turns on dynamic prediction.
    frameTiming.reset(0, (enabledDeviceCaps & 0x200) != 0, true);
    lastFrameSeconds = 0.0;
    renderingConfigured = true;

    if(!renderer)
        renderer = Ptr<DistortionRenderer>::adopt(DistortionRenderer::create(config->api, description, &frameTiming,
                                                                             &renderState));
    // A renderer that fails to initialize is still held, so another call with the same interface
    // tries it again.
    if(!renderer || !renderer->initialize(config))
    {
        renderingConfigured = false;
        return false;
    }
    // This catches the display that initRenderState created for interface 0, before the real one
    // was known.
    if(warningDisplay && warningDisplay->getRenderApi() != config->api)
    {
        warningDisplay->shutdown();
        warningDisplay.clear();
    }
    if(!warningDisplay)
    {
        warningDisplay = Ptr<HSWDisplay>::adopt(HSWDisplay::create(config->api, description, &renderState));
        if(warningDisplay)
            warningDisplay->setEnabled(!profile || profile->boolValue("HSW", true));
    }
    // The result is not looked at: rendering counts as configured even if the warning cannot be
    // shown.
    if(warningDisplay)
        warningDisplay->initialize(config);
    return true;
}

HMDState::~HMDState()
{
    // Leaves the list first, so that nobody can find the state while it is being taken apart.
    allStates().remove(this);
    if(client != nullptr)
    {
        client->releaseHmd(int32_t(netId));
        client = nullptr;
    }
    // Drops the renderer and warning display while the description they were given still exists;
    // freeing it earlier would leave them with a dangling pointer.
    configureRendering(nullptr, 0, nullptr, nullptr);
    if(description != nullptr)
    {
        description->~DeviceDescription();
        Allocator::current()->free(description);
        description = nullptr;
    }
    warningDisplay.clear();
    renderer.clear();
    sharedMemory.clear();
    profile.clear();
}

} // namespace CAPI
} // namespace CVR
