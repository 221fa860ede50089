#pragma once
// The sensor state the display service publishes in each device's shared-memory block: two
// slots written alternately, bracketed by two update counters (a sequence lock). The layout is
// the service's and fixed to the byte; the runtime reads it and the stand-in service writes it.

#include <cstddef>
#include <cstdint>

namespace CVR
{
struct DoublePose
{
    double orientation[4] = {0.0, 0.0, 0.0, 1.0}; // x, y, z, w
    double position[3] = {0.0, 0.0, 0.0};
};

struct DoubleMotionState
{
    DoublePose pose;
    double angularVelocity[3] = {0.0, 0.0, 0.0};
    double linearVelocity[3] = {0.0, 0.0, 0.0};
    double angularAcceleration[3] = {0.0, 0.0, 0.0};
    double linearAcceleration[3] = {0.0, 0.0, 0.0};
    double timeSeconds = 0.0;
};

struct PublishedSensorState
{
    DoubleMotionState worldFromSensor;
    float accelerometer[3] = {0.0f, 0.0f, 0.0f};
    float gyro[3] = {0.0f, 0.0f, 0.0f};
    float magnetometer[3] = {0.0f, 0.0f, 0.0f};
    float temperature = 0.0f;
    double rawSampleSeconds = 0.0;
    DoublePose worldFromCamera;
    uint32_t statusFlags = 0;
    uint32_t unused0 = 0;
    DoublePose sensorToHeadCentre;
    double lastVisionProcessingSeconds = 0.0;
    double lastVisionFrameLatency = 0.0;
    uint8_t unused1[8] = {};
};

// The whole block: the two counters, then two 512-byte slots.
struct SensorStateBlock
{
    uint32_t updateBegin;
    uint32_t updateEnd;
    uint8_t slots[2][512];
    uint8_t tail[1184 - 8 - 1024];
};

constexpr uint32_t sensorStateBlockSize = 1184;
constexpr uint32_t sensorStateSlotOffset = 8;
constexpr uint32_t sensorStateSlotSize = 512;

static_assert(sizeof(DoubleMotionState) == 160, "motion state layout");
static_assert(offsetof(PublishedSensorState, accelerometer) == 160, "sensor layout");
static_assert(offsetof(PublishedSensorState, temperature) == 196, "sensor layout");
static_assert(offsetof(PublishedSensorState, rawSampleSeconds) == 200, "sensor layout");
static_assert(offsetof(PublishedSensorState, worldFromCamera) == 208, "sensor layout");
static_assert(offsetof(PublishedSensorState, statusFlags) == 264, "sensor layout");
static_assert(offsetof(PublishedSensorState, sensorToHeadCentre) == 272, "sensor layout");
static_assert(offsetof(PublishedSensorState, lastVisionProcessingSeconds) == 328, "sensor layout");
static_assert(offsetof(PublishedSensorState, lastVisionFrameLatency) == 336, "sensor layout");
static_assert(sizeof(PublishedSensorState) == 352, "sensor layout");
static_assert(sizeof(SensorStateBlock) == sensorStateBlockSize, "block layout");

// Status bits of a tracking state.
constexpr uint32_t statusOrientationTracked = 0x01;
constexpr uint32_t statusPositionTracked = 0x02;
constexpr uint32_t statusCameraPoseTracked = 0x04;
constexpr uint32_t statusPositionConnected = 0x20;
constexpr uint32_t statusHmdConnected = 0x80;

} // namespace CVR
