#pragma once
// The runtime's flat entry points: start and stop the runtime, open a headset through the
// vendor's service, and answer timing, tracking, property and rendering-geometry questions about
// it. Every function that takes a device accepts null and then does nothing or returns a zeroed
// or default result (createDistortionMesh excepted: it needs a device).

#include "HeadMountedDisplay/Device/RuntimeRecords.h"
#include "HeadMountedDisplay/Device/TrackingRecords.h"

#include <cstdint>

namespace CVR
{
struct FrameTimingRecord
{
    float deltaSeconds = 0.0f; // 0 for the first frame, at most 1.0
    double thisFrameSeconds = 0.0;
    double timewarpPointSeconds = 0.0;
    double nextFrameSeconds = 0.0;
    double scanoutMidpointSeconds = 0.0;
    double eyeScanoutSeconds[2] = {0.0, 0.0}; // left, right
};

namespace HmdCApi
{
// Tracking capability bits.
constexpr uint32_t trackingOrientation = 0x10;
constexpr uint32_t trackingMagYawCorrection = 0x20;
constexpr uint32_t trackingPosition = 0x40;
// Tracking status bits.
constexpr uint32_t statusOrientationTracked = 0x01;
constexpr uint32_t statusPositionTracked = 0x02;
constexpr uint32_t statusCameraPoseTracked = 0x04;
constexpr uint32_t statusHmdConnected = 0x80;

// The device search's budget: initializeRuntime's wait for the service's handshake and the
// following createDevice's tries together take at most this long. The pause between two tries.
constexpr double createDeviceSeconds = 2.0;
constexpr int createDeviceRetryMs = 10;

bool initializeRuntime();
DeviceDescription* createDevice(int index);
bool configureTracking(DeviceDescription* device, uint32_t supportedCaps, uint32_t requiredCaps);
float getFloatProperty(DeviceDescription* device, const char* key, float defaultValue);
FrameTimingRecord beginFrameTiming(DeviceDescription* device, uint32_t frameIndex);
TrackingStateRecord getTrackingState(DeviceDescription* device, double absoluteSeconds);
void recenterPose(DeviceDescription* device);
void destroyDevice(DeviceDescription* device);
void shutdownRuntime();
// Any thread, at any time: ends a device search under way (initializeRuntime's connect or
// createDevice's tries) at once, and makes a later one give up at once, until shutdownRuntime.
void cancelDeviceSearch();

bool createDistortionMesh(DeviceDescription* device, int eye, const FovTangents& fov, uint32_t distortionCaps,
                          DistortionMeshRecord* out);
void destroyDistortionMesh(DistortionMeshRecord* mesh);
void getEyeTimewarpMatrices(DeviceDescription* device, int eye, const PoseRecord& renderPose, RowMatrix4 out[2]);
void computeRenderScaleOffset(const FovTangents& fov, const int32_t textureSize[2], const int32_t viewport[4],
                              ScaleOffset* out);
RowMatrix4 makeProjection(const FovTangents& fov, float nearZ, float farZ, bool rightHanded);
RowMatrix4 makeOrthoSubProjection(const RowMatrix4& projection, const float orthoScale[2], float orthoDistance,
                                  float eyeViewOffsetX);
double getTimeSeconds();
double waitUntilTime(double absoluteSeconds);

// The service client's last error text ("" when there is none or no client): why the last
// createDevice found no device, the service's refusal with its reason included.
const char* getLastError();
} // namespace HmdCApi
} // namespace CVR
