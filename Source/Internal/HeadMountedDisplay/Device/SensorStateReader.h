#pragma once
// Reads a device's sensor state from the service's shared-memory block without locks, predicts
// the head pose forward to a requested time, applies the user's centring pose and fills a
// tracking state. All arithmetic is double precision; results are stored as floats.

#include "HeadMountedDisplay/Device/PublishedSensorState.h"
#include "HeadMountedDisplay/Device/TrackingRecords.h"

namespace CVR
{
class SensorStateReader
{
public:
    // The block holds at least sensorStateBlockSize bytes; null: no block.
    void setBlock(const void* block) { this->block = static_cast<const SensorStateBlock*>(block); }
    bool hasBlock() const { return block != nullptr; }

    // Copies the latest complete state through the two update counters; false without a block.
    bool readPublished(PublishedSensorState& state) const;
    // Fills state for the absolute time; true when it holds a pose.
    bool getStateAt(double absoluteSeconds, TrackingState& state);
    // The present head's yaw and position become the new centre.
    void recenterPose();

    static DoublePose compose(const DoublePose& a, const DoublePose& b);
    static DoublePose inverse(const DoublePose& pose);
    static DoublePose predictPose(const DoubleMotionState& motion, double seconds);

    DoublePose centredFromWorld;

    // The longest prediction: later times are clamped to it.
    static constexpr double maximumPredictionSeconds = 0.1;

private:
    const SensorStateBlock* block = nullptr;
    double lastClampedSampleTime = 0.0;
};

} // namespace CVR
