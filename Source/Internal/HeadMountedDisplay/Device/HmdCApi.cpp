#include "HeadMountedDisplay/Device/HmdCApi.h"

#include "HeadMountedDisplay/Device/DisplayDiscovery.h"
#include "HeadMountedDisplay/Device/DisplayShim.h"
#include "HeadMountedDisplay/Device/DistortionMesh.h"
#include "HeadMountedDisplay/Device/HMDState.h"
#include "HeadMountedDisplay/Device/StereoGeometry.h"
#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"
#include "HeadMountedDisplay/Kernel/Thread.h"
#include "HeadMountedDisplay/Service/NetClient.h"

#include <atomic>
#include <cstring>

namespace CVR
{
namespace HmdCApi
{
namespace
{
using CAPI::HMDState;
using Service::NetClient;

bool runtimeInitialized = false;
bool systemStartedHere = false;
NetClient* serviceClient = nullptr;
String lastErrorCopy;
// The part of the search's budget initializeRuntime's connect used; the next createDevice has
// the rest.
double connectSeconds = 0.0;
// Set from any thread by cancelDeviceSearch; the client is published for it by initializeRuntime.
// Both are stored before the other is read (sequentially consistent), so a cancel that comes while
// the client is being made reaches it one way or the other.
std::atomic<bool> searchCancelled{false};
std::atomic<NetClient*> searchClient{nullptr};

// The client's bounds of a connect and of a call outside the search.
constexpr int defaultTimeoutMs = 5000;

// Display discovery and the driver shim run as part of the system's start and stop.
bool startDisplay()
{
    DisplayDiscovery::start();
    return Win32::DisplayShim::update(DisplayDiscovery::anyExtendedHeadset() ||
                                      DisplayDiscovery::isCompatibilityMode(false));
}

void stopDisplay() { Win32::DisplayShim::shutdown(); }

HMDState* stateOf(DeviceDescription* device) { return HMDState::fromDescription(device); }
} // namespace

bool initializeRuntime()
{
    if(runtimeInitialized)
        return true;
    if(!RuntimeSystem::isStarted())
    {
        RuntimeSystem::DisplayHooks hooks;
        hooks.checkDisplay = &startDisplay;
        hooks.shutdownDisplay = &stopDisplay;
        RuntimeSystem::setDisplayHooks(hooks);
        Allocator* allocator = DefaultAllocator::initializeInstance();
        Log* log = Log::defaultLog();
        log->setMask(0x300);
        RuntimeSystem::start(log, allocator);
        systemStartedHere = true;
    }
    if(!RuntimeSystem::isDisplayShimActive() && !DisplayDiscovery::isCompatibilityMode(false))
        return false;
    serviceClient = NetClient::getInstance();
    searchClient.store(serviceClient);
    if(searchCancelled.load())
        serviceClient->cancelWaits(true);
    // A service that takes the connection but never answers the handshake holds this thread for
    // no longer than the search's budget.
    const double start = RuntimeTimer::seconds();
    serviceClient->getSession()->setConnectTimeoutMs(int(createDeviceSeconds * 1000));
    serviceClient->connect(true);
    connectSeconds = RuntimeTimer::seconds() - start;
    runtimeInitialized = true;
    return true;
}

DeviceDescription* createDevice(int index)
{
    if(!runtimeInitialized || serviceClient == nullptr)
        return nullptr;
    serviceClient->setLastError("");
    if(searchCancelled.load())
    {
        serviceClient->setLastError("Device search cancelled");
        return nullptr;
    }
    // Without a connection there is nobody to ask: connecting again every few milliseconds to a
    // peer that refused or broke the first one would only pile up sockets and log lines. A
    // refusal's reason is kept for the caller.
    if(!serviceClient->isConnected(false, false))
    {
        const String refusal = serviceClient->getSession()->getLastRefusal();
        const String failure = serviceClient->getSession()->getLastConnectFailure();
        const String error = !refusal.isEmpty()  ? String("The service refused the connection: ") + refusal
                             : failure.isEmpty() ? String("Not connected to service")
                                                 : String("Not connected to service: ") + failure;
        serviceClient->setLastError(error.toCStr());
        return nullptr;
    }
    // The budget left by initializeRuntime's connect bounds every try and every call's wait for
    // its reply: a service that connects and then drips or says nothing holds the search no longer.
    const double start = RuntimeTimer::seconds();
    const double budget = createDeviceSeconds - connectSeconds;
    connectSeconds = 0.0;
    const auto timeLeftMs = [&] {
        const double left = budget - (RuntimeTimer::seconds() - start);
        return left > 0.0 ? int(left * 1000.0) + 1 : 0;
    };
    struct Bounds
    {
        ~Bounds() { serviceClient->setTimeouts(defaultTimeoutMs, defaultTimeoutMs); }
    } restoreTimeouts;
    Service::DeviceNetworkInfo networkInfo;
    // Whether the service answered that it has no such headset: a last try whose reply came too
    // late (and whose connection was dropped with it) does not turn that answer into a lost service.
    bool serviceAnswered = false;
    // Why the last try that reached the service brought no device: a later try whose connect or
    // reply the budget cut short says less than that.
    String callFailure;
    for(;;)
    {
        networkInfo = Service::DeviceNetworkInfo();
        // A lost connection is made again within the same bounds.
        serviceClient->setTimeouts(timeLeftMs(), timeLeftMs());
        if(serviceClient->createHmd(uint32_t(index), networkInfo) && networkInfo.netId != -1)
            break;
        serviceAnswered = serviceAnswered || networkInfo.answered;
        if(networkInfo.reachedService && (callFailure.isEmpty() || !networkInfo.timedOut))
            callFailure = networkInfo.failure;
        if(networkInfo.refused)
            return nullptr; // the client keeps the reason
        if(searchCancelled.load())
        {
            serviceClient->setLastError("Device search cancelled");
            return nullptr;
        }
        if(timeLeftMs() == 0)
        {
            // The service's own "no such headset" is the reason itself; otherwise the last try's
            // failure says why, after the text callers know.
            const bool reached =
                serviceAnswered || !callFailure.isEmpty() || serviceClient->isConnected(false, false);
            const String& failure = callFailure.isEmpty() ? networkInfo.failure : callFailure;
            String error(reached ? "No HMD Detected" : "Not connected to service");
            if(!serviceAnswered && !failure.isEmpty())
                error = error + ": " + failure.toCStr();
            serviceClient->setLastError(error.toCStr());
            return nullptr;
        }
        // A short pause between tries: the service needs time to find the headset, and asking
        // again at once only spins this thread.
        Thread::sleep(createDeviceRetryMs);
    }

    // A state that cannot be made has released the device itself and given its reason.
    serviceClient->setTimeouts(timeLeftMs(), timeLeftMs() > 0 ? timeLeftMs() : 1);
    HMDState* state = HMDState::create(serviceClient, networkInfo);
    if(state == nullptr)
    {
        if(serviceClient->getLastError().isEmpty())
            serviceClient->setLastError("Unable to create HMD state");
        return nullptr;
    }
    state->frameTiming.reset(0, false, state->renderingConfigured);
    state->lastFrameSeconds = 0.0;
    return state->description;
}

bool configureTracking(DeviceDescription* device, uint32_t supportedCaps, uint32_t requiredCaps)
{
    HMDState* state = stateOf(device);
    if(state == nullptr)
        return false;
    return state->configureTracking(supportedCaps, requiredCaps);
}

float getFloatProperty(DeviceDescription* device, const char* key, float defaultValue)
{
    HMDState* state = stateOf(device);
    if(state != nullptr)
        return state->getFloat(key, defaultValue);
    if(serviceClient == nullptr || key == nullptr)
        return defaultValue;
    return float(serviceClient->getNumberValue(-1, key, double(defaultValue)));
}

FrameTimingRecord beginFrameTiming(DeviceDescription* device, uint32_t frameIndex)
{
    FrameTimingRecord record;
    HMDState* state = stateOf(device);
    if(state == nullptr)
        return record;
    state->frameTimingBegun = true;
    state->frameTiming.beginFrame(frameIndex);
    const FrameTimingInputs& inputs = state->frameTiming.getInputs();
    record.thisFrameSeconds = inputs.thisFrameSeconds;
    record.timewarpPointSeconds = inputs.timewarpPointSeconds;
    record.nextFrameSeconds = inputs.nextFrameSeconds;
    record.scanoutMidpointSeconds = inputs.scanoutMidpointSeconds;
    record.eyeScanoutSeconds[0] = inputs.eyeScanoutSeconds[0];
    record.eyeScanoutSeconds[1] = inputs.eyeScanoutSeconds[1];
    double delta = 0.0;
    if(state->lastFrameSeconds != 0.0)
        delta = record.thisFrameSeconds - state->lastFrameSeconds;
    if(delta > 1.0)
        delta = 1.0;
    record.deltaSeconds = float(delta);
    state->lastFrameSeconds = record.thisFrameSeconds;
    return record;
}

TrackingStateRecord getTrackingState(DeviceDescription* device, double absoluteSeconds)
{
    TrackingStateRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof record); // all zero, orientations included
    HMDState* state = stateOf(device);
    if(state != nullptr)
    {
        record = state->predictTrackingState(absoluteSeconds);
        state->latency.accumulate(record);
    }
    Win32::DisplayShim::instance()->setDisplayConnected((record.statusFlags & statusHmdConnected) != 0);
    return record;
}

void recenterPose(DeviceDescription* device)
{
    HMDState* state = stateOf(device);
    if(state == nullptr || !state->sensorReader.hasBlock())
        return;
    state->sensorReader.recenterPose();
}

void destroyDevice(DeviceDescription* device)
{
    delete stateOf(device);
}

void shutdownRuntime()
{
    searchClient.store(nullptr);
    if(serviceClient != nullptr)
        serviceClient->cancelWaits(false);
    if(RuntimeSystem::isStarted() && systemStartedHere)
        RuntimeSystem::stop();
    systemStartedHere = false;
    runtimeInitialized = false;
    serviceClient = nullptr;
    connectSeconds = 0.0;
    searchCancelled.store(false);
}

void cancelDeviceSearch()
{
    searchCancelled.store(true);
    if(NetClient* client = searchClient.load())
        client->cancelWaits(true);
}

bool createDistortionMesh(DeviceDescription* device, int eye, const FovTangents& fov, uint32_t distortionCaps,
                          DistortionMeshRecord* out)
{
    (void)distortionCaps;
    HMDState* state = stateOf(device);
    if(out == nullptr)
        return false;
    if(state == nullptr || !buildDistortionMesh(state->renderState, eye, fov, out))
    {
        *out = DistortionMeshRecord();
        return false;
    }
    return true;
}

void destroyDistortionMesh(DistortionMeshRecord* mesh) { CVR::destroyDistortionMesh(mesh); }

void getEyeTimewarpMatrices(DeviceDescription* device, int eye, const PoseRecord& renderPose, RowMatrix4 out[2])
{
    HMDState* state = stateOf(device);
    if(state == nullptr || out == nullptr)
        return;
    state->frameTiming.eyeTimewarpMatrices(state->sensorReader, eye, renderPose, out);
}

void computeRenderScaleOffset(const FovTangents& fov, const int32_t textureSize[2], const int32_t viewport[4],
                              ScaleOffset* out)
{
    if(out != nullptr)
        *out = CVR::computeRenderScaleOffset(fov, textureSize, viewport);
}

RowMatrix4 makeProjection(const FovTangents& fov, float nearZ, float farZ, bool rightHanded)
{
    return CVR::makeProjection(fov, nearZ, farZ, rightHanded);
}

RowMatrix4 makeOrthoSubProjection(const RowMatrix4& projection, const float orthoScale[2], float orthoDistance,
                                  float eyeViewOffsetX)
{
    return CVR::makeOrthoSubProjection(projection, orthoScale, orthoDistance, eyeViewOffsetX);
}

double getTimeSeconds() { return RuntimeTimer::seconds(); }

double waitUntilTime(double absoluteSeconds)
{
    const double start = RuntimeTimer::seconds();
    if(absoluteSeconds <= start)
        return 0.0;
    double now = start;
    while(now < absoluteSeconds)
    {
#if defined(__x86_64__) || defined(__i386__)
        for(int i = 0; i < 5; ++i)
            __builtin_ia32_pause();
#endif
        now = RuntimeTimer::seconds();
    }
    return now - start;
}

const char* getLastError()
{
    lastErrorCopy = serviceClient != nullptr ? serviceClient->getLastError() : String();
    return lastErrorCopy.toCStr();
}

} // namespace HmdCApi
} // namespace CVR
