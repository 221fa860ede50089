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
    // A block in this process's memory holding at least sensorStateBlockSize bytes; null: no block.
    void setBlock(const void* block)
    {
        this->block = static_cast<const SensorStateBlock*>(block);
        blockFile = -1;
    }
    // The service's block, read through its open descriptor (pread): a block its owner shrinks
    // after we opened it then reads short, which is "no pose", where reading the mapping would
    // fault. -1: no block.
    void setBlockFile(int descriptor)
    {
        block = nullptr;
        blockFile = descriptor;
    }
    bool hasBlock() const { return block != nullptr || blockFile >= 0; }

    // Copies the latest complete state through the two update counters. False without a block,
    // when the block has shrunk, or when no whole copy came in readAttempts tries (a writer that
    // never lets go must not hold the render thread).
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
    // How often a copy that met an update is tried again.
    static constexpr int readAttempts = 4;

    // A pose the game can use: every value finite and a rotation whose length is usable (given
    // back in rotationLength). False for anything else.
    static bool isUsable(const PoseRecord& pose, double* rotationLength = nullptr);
    // As isUsable, and the orientation is normalised.
    static bool makeUsable(PoseRecord& pose);

private:
    bool readCounters(uint32_t& begin, uint32_t& end) const;
    bool copySlot(uint32_t slot, PublishedSensorState& state) const;
    // Clears the state's status and logs why, once until a good read comes; false.
    static bool noPose(TrackingState& state, bool& said, const char* why);

    const SensorStateBlock* block = nullptr;
    int blockFile = -1;
    // Each failure is logged once until a good read comes.
    bool unreadableSaid = false;
    bool unusableSaid = false;
    // The clamped prediction is said once until a sample is recent enough again: a service whose
    // clock lags would otherwise give a line per sample (hundreds a second, into the game's log).
    bool clampSaid = false;
};

} // namespace CVR
