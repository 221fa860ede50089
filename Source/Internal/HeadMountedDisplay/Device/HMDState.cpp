#include "HeadMountedDisplay/Device/HMDState.h"

#include "HeadMountedDisplay/Device/DisplayDiscovery.h"
#include "HeadMountedDisplay/Device/DisplayShim.h"
#include "HeadMountedDisplay/Kernel/Profile.h"
#include "HeadMountedDisplay/Kernel/ProfileManager.h"
#include "HeadMountedDisplay/Rendering/DistortionRenderer.h"
#include "HeadMountedDisplay/Rendering/HSWDisplay.h"
#include "HeadMountedDisplay/Service/SharedMemory.h"

#include <cstring>
#include <new>

namespace CVR
{
namespace CAPI
{
List<HMDState>& HMDState::allStates()
{
    static List<HMDState> states;
    return states;
}

HMDState* HMDState::fromDescription(const DeviceDescription* description)
{
    if(description == nullptr || description->deviceState == nullptr)
        return nullptr;
    return static_cast<HMDState*>(static_cast<cvrHmdStruct*>(description->deviceState));
}

HMDState* HMDState::create(Service::NetClient* client, const Service::DeviceNetworkInfo& networkInfo)
{
    DeviceInfo info;
    if(client == nullptr || !client->getHmdInfo(networkInfo.netId, info))
        return nullptr;

    Win32::DisplayShim::instance()->setFromServiceBlock(info.displayShim);

    const DeviceProfileKey key(info.productName.toCStr(), info.deviceType, info.serial.toCStr(), info.productId);
    Profile* userProfile = ProfileManager::instance()->defaultUserProfile(key);

    HMDState* state = new HMDState(networkInfo, info, userProfile, client);

    SharedMemoryParameters parameters;
    parameters.name = networkInfo.sharedMemoryName.toCStr();
    parameters.size = sensorBlockSize;
    parameters.openMode = SharedMemoryOpenOnly;
    parameters.rights = 1;
    parameters.access = SharedMemoryReadOnly;
    state->sharedMemory = SharedMemoryFactory::instance()->open(parameters);
    if(!state->sharedMemory || state->sharedMemory->getSize() < sensorBlockSize ||
       state->sharedMemory->getData() == nullptr)
    {
        delete state;
        state = nullptr;
    }
    else
        state->sensorReader.setBlock(state->sharedMemory->getData());

    if(userProfile != nullptr)
        userProfile->release();
    return state;
}

HMDState::HMDState(const Service::DeviceNetworkInfo& networkInfo, const DeviceInfo& deviceInfo, Profile* userProfile,
                   Service::NetClient* client)
    : profile(userProfile), client(client), netId(uint32_t(networkInfo.netId)), networkInfo(networkInfo),
      deviceInfo(deviceInfo), frameTiming(true, DisplayDiscovery::isCompatibilityMode(false))
{
    initRenderState(userProfile);
    allStates().pushFront(this);
}

void HMDState::initRenderState(Profile* userProfile)
{
    renderState.info = deviceInfo;
    updateRenderProfile(userProfile);

    void* memory = Allocator::current()->allocate(sizeof(DeviceDescription));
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
    if(userProfile != nullptr)
        userProfile->floatValues("NeckEyeDistance", neckEye, 2);
    const double neckModel[3] = {0.0, double(neckEye[1]), -double(neckEye[0])};
    client->setNumberValues(int32_t(netId), "NeckModelVector3f", neckModel, 3);

    double centred[7] = {0, 0, 0, 1, 0, 0, 0};
    if(userProfile != nullptr && userProfile->doubleValues("CenteredFromWorld", centred, 7) == 7)
    {
        for(int i = 0; i < 4; ++i)
            sensorReader.centredFromWorld.orientation[i] = centred[i];
        for(int i = 0; i < 3; ++i)
            sensorReader.centredFromWorld.position[i] = centred[4 + i];
    }
}

bool HMDState::configureTracking(uint32_t supportedCaps, uint32_t requiredCaps)
{
    if(client == nullptr)
        return true;
    return client->configureTracking(int32_t(netId), supportedCaps, requiredCaps);
}

float HMDState::getFloat(const char* key, float defaultValue)
{
    if(key == nullptr)
        return defaultValue;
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
    if(client == nullptr || !client->isConnected(false, false))
        state.statusFlags = 0;
    return state.toRecord();
}

bool HMDState::configureRendering(const RenderApiConfig* config, uint32_t distortionCaps, const FovTangents eyeFov[2],
                                  EyeRenderSetup eyeSetupsOut[2])
{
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
    renderState.distortionCaps = distortionCaps & (description != nullptr ? description->distortionCaps : 0);
    if(eyeFov != nullptr)
        renderState.buildEyeRenderSetups(eyeFov);
    if(eyeSetupsOut != nullptr)
    {
        eyeSetupsOut[0] = renderState.eyeRenderSetups[0];
        eyeSetupsOut[1] = renderState.eyeRenderSetups[1];
    }
    frameTiming.reset(0, (enabledDeviceCaps & 0x200) != 0, true);
    lastFrameSeconds = 0.0;
    renderingConfigured = true;

    if(!renderer)
        renderer = Ptr<DistortionRenderer>::adopt(DistortionRenderer::create(config->api, description, &frameTiming,
                                                                             &renderState));
    if(!renderer || !renderer->initialize(config))
    {
        renderingConfigured = false;
        return false;
    }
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
    if(warningDisplay)
        warningDisplay->initialize(config);
    return true;
}

HMDState::~HMDState()
{
    allStates().remove(this);
    if(client != nullptr)
    {
        client->releaseHmd(int32_t(netId));
        client = nullptr;
    }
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
