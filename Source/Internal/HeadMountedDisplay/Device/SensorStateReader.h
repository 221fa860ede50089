#pragma once
// Reads a device's sensor state from the service's shared-memory block without locks, predicts
// the head pose forward to a requested time, applies the user's centring pose and fills a
// tracking state. All arithmetic is double precision; results are stored as floats.

#include "HeadMountedDisplay/Device/PublishedSensorState.h"
#include "HeadMountedDisplay/Device/TrackingRecords.h"
#include "HeadMountedDisplay/Kernel/RepeatedLine.h"

#include <sys/types.h>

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
    // when the block has shrunk (even where the slot read still lies within it: the other slot
    // is gone, and what is left is a head that no longer moves), or when no whole copy came in
    // readAttempts tries (a writer that never lets go must not hold the render thread).
    bool readPublished(PublishedSensorState& state) const;
    // The size of the service's block as it is now (sensorStateBlockSize for a block in memory,
    // -1 when it cannot be told).
    off_t blockBytes() const;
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
    // Clears the state's status and logs why as the fault's line allows; false.
    static bool noPose(TrackingState& state, RepeatedLine& line, const char* why, const char* counted);

    const SensorStateBlock* block = nullptr;
    int blockFile = -1;
    // Each failure is said once, again only after a clear second, and counted in between: a
    // fault that comes at every frame, or flickers with good reads, would otherwise fill the
    // game's log (hundreds of lines a second).
    RepeatedLine unreadableLine;
    RepeatedLine unusableLine;
    RepeatedLine clampLine;
};

} // namespace CVR
