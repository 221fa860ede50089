#pragma once
// The flat tracking records the runtime hands to the game (fields in a fixed order), and the
// internal form of a tracking state, which differs only in its raw sample time (a double).

#include "HeadMountedDisplay/Device/RuntimeRecords.h"

#include <cstdint>

#include "HeadMountedDisplay/Device/RuntimeRecords.h" // RowMatrix4

namespace CVR
{
struct PoseRecord
{
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f}; // x, y, z, w
    float position[3] = {0.0f, 0.0f, 0.0f};
};

struct MotionStateRecord
{
    PoseRecord pose;
    float angularVelocity[3] = {0.0f, 0.0f, 0.0f};
    float linearVelocity[3] = {0.0f, 0.0f, 0.0f};
    float angularAcceleration[3] = {0.0f, 0.0f, 0.0f};
    float linearAcceleration[3] = {0.0f, 0.0f, 0.0f};
    double timeSeconds = 0.0;
};

struct SensorSampleRecord
{
    float accelerometer[3] = {0.0f, 0.0f, 0.0f};
    float gyro[3] = {0.0f, 0.0f, 0.0f};
    float magnetometer[3] = {0.0f, 0.0f, 0.0f};
    float temperature = 0.0f;
    float timeSeconds = 0.0f;
};

struct TrackingStateRecord
{
    MotionStateRecord headPose;
    PoseRecord cameraPose;
    PoseRecord levelledCameraPose;
    SensorSampleRecord rawSensorData;
    uint32_t statusFlags = 0;
    double lastVisionProcessingSeconds = 0.0;
    double lastVisionFrameLatency = 0.0;
    uint32_t lastCameraFrameCounter = 0;
};

// The runtime's own form: identity orientations and zeros when fresh.
struct TrackingState
{
    MotionStateRecord headPose;
    PoseRecord cameraPose;
    PoseRecord levelledCameraPose;
    SensorSampleRecord rawSensorData;
    double rawSampleSeconds = 0.0;
    uint32_t statusFlags = 0;
    double lastVisionProcessingSeconds = 0.0;
    double lastVisionFrameLatency = 0.0;
    uint32_t lastCameraFrameCounter = 0;

    TrackingStateRecord toRecord() const
    {
        TrackingStateRecord record;
        record.headPose = headPose;
        record.cameraPose = cameraPose;
        record.levelledCameraPose = levelledCameraPose;
        record.rawSensorData = rawSensorData;
        record.rawSensorData.timeSeconds = float(rawSampleSeconds);
        record.statusFlags = statusFlags;
        record.lastVisionProcessingSeconds = lastVisionProcessingSeconds;
        record.lastVisionFrameLatency = lastVisionFrameLatency;
        record.lastCameraFrameCounter = lastCameraFrameCounter;
        return record;
    }
};

} // namespace CVR
