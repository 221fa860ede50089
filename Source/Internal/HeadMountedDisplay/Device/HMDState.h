#pragma once
// Everything the runtime keeps for one opened headset: its link to the service, the device
// information the service reported, the user profile, the service's sensor-state block and the
// reader over it, frame timing, latency statistics, the render state the device handle and all
// rendering geometry come from, and the (optional) distortion renderer and warning display.

#include "HeadMountedDisplay/Device/DeviceInfo.h"
#include "HeadMountedDisplay/Device/DeviceRenderState.h"
#include "HeadMountedDisplay/Device/FrameTimingEstimator.h"
#include "HeadMountedDisplay/Device/LatencyAccumulator.h"
#include "HeadMountedDisplay/Device/RuntimeRecords.h"
#include "HeadMountedDisplay/Device/SensorStateReader.h"
#include "HeadMountedDisplay/Device/TrackingRecords.h"
#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/List.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"
#include "HeadMountedDisplay/Service/NetClient.h"

#include <cstdint>

namespace CVR
{
class Profile;
class SharedMemory;
struct RenderApiConfig;

namespace CAPI
{
class DistortionRenderer;
class HSWDisplay;

// The handle target stored in the device description's first field.
struct cvrHmdStruct
{
};

class HMDState : public ListNode<HMDState>, public cvrHmdStruct, public NewOverrideBase
{
public:
    // The size of the service's sensor-state block.
    static constexpr uint32_t sensorBlockSize = 1184;

    // The first of the device's values that is out of range ("resolution", "lens separation", ...),
    // or null when all are usable.
    static const char* unusableDeviceValue(const DeviceInfo& info);
    static constexpr int32_t largestResolution = 16384;

    // A new state for the device the service created, or null when its information or its
    // sensor-state block cannot be had or its values are unusable. The device is released at
    // the service then.
    static HMDState* create(Service::NetClient* client, const Service::DeviceNetworkInfo& networkInfo);

    HMDState(const Service::DeviceNetworkInfo& networkInfo, const DeviceInfo& deviceInfo, Profile* userProfile,
             Service::NetClient* client);
    virtual ~HMDState();
    HMDState(const HMDState&) = delete;
    HMDState& operator=(const HMDState&) = delete;

    void initRenderState(Profile* userProfile);
    void updateRenderProfile(Profile* userProfile);
    bool configureTracking(uint32_t supportedCaps, uint32_t requiredCaps);
    float getFloat(const char* key, float defaultValue);
    TrackingStateRecord predictTrackingState(double absoluteSeconds);
    // config null: the warning display and the renderer are released. Otherwise the renderer of
    // the configuration's interface is made (when there is one for it) and initialised.
    bool configureRendering(const RenderApiConfig* config, uint32_t distortionCaps, const FovTangents eyeFov[2],
                            EyeRenderSetup eyeSetupsOut[2]);

    // The state behind a device handle, or null.
    static HMDState* fromDescription(const DeviceDescription* description);
    // Every state that exists, the newest first.
    static List<HMDState>& allStates();

    Ptr<Profile> profile;
    DeviceDescription* description = nullptr;
    Service::NetClient* client = nullptr;
    uint32_t netId = 0;
    Service::DeviceNetworkInfo networkInfo;
    DeviceInfo deviceInfo;
    uint32_t enabledDeviceCaps = 0;
    Ptr<SharedMemory> sharedMemory;
    SensorStateReader sensorReader;
    FrameTimingEstimator frameTiming;
    LatencyAccumulator latency;
    DeviceRenderState renderState;
    Ptr<DistortionRenderer> renderer;
    Ptr<HSWDisplay> warningDisplay;
    double lastFrameSeconds = 0.0;
    bool renderingConfigured = false;
    bool frameTimingBegun = false;
};

} // namespace CAPI
} // namespace CVR
