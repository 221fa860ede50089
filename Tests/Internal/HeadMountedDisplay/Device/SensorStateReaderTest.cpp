#include "HeadMountedDisplay/Device/SensorStateReader.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

using namespace CVR;

namespace
{
// A sensor block in this process, written as the service writes it.
class SensorBlock
{
public:
    SensorBlock() { std::memset(&block, 0, sizeof block); }

    void publish(const PublishedSensorState& state)
    {
        uint32_t update = ++updates;
        __atomic_store_n(&block.updateBegin, update, __ATOMIC_RELAXED);
        writeSlot(update & 1, state);
        __atomic_store_n(&block.updateEnd, update, __ATOMIC_RELEASE);
    }

    void writeSlot(uint32_t slot, const PublishedSensorState& state)
    {
        uint32_t words[sizeof state / 4];
        std::memcpy(words, &state, sizeof state);
        auto* target = reinterpret_cast<uint32_t*>(block.slots[slot]);
        for(size_t i = 0; i < sizeof state / 4; ++i)
            __atomic_store_n(&target[i], words[i], __ATOMIC_RELEASE);
    }

    alignas(8) SensorStateBlock block;
    uint32_t updates = 0;
};

PublishedSensorState tracked(double sampleTime)
{
    PublishedSensorState state;
    state.statusFlags = statusOrientationTracked | statusPositionConnected | statusHmdConnected;
    state.worldFromSensor.timeSeconds = sampleTime;
    return state;
}

DoublePose yawPitch(double yaw, double pitch)
{
    DoublePose yawOnly;
    yawOnly.orientation[1] = std::sin(yaw / 2);
    yawOnly.orientation[3] = std::cos(yaw / 2);
    DoublePose pitchOnly;
    pitchOnly.orientation[0] = std::sin(pitch / 2);
    pitchOnly.orientation[3] = std::cos(pitch / 2);
    return SensorStateReader::compose(yawOnly, pitchOnly);
}

double yawOf(const float* q)
{
    double x = q[0], y = q[1], z = q[2], w = q[3];
    return std::atan2(2 * (w * y + x * z), w * w - x * x - y * y + z * z);
}
} // namespace

TEST(SensorStateReaderTest, PredictionFollowsTheAngularVelocityAndIsClamped)
{
    SensorBlock sensor;
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    PublishedSensorState state = tracked(10.0);
    state.worldFromSensor.angularVelocity[1] = 1.0; // one radian per second about the vertical
    state.worldFromSensor.linearVelocity[0] = 0.5;
    sensor.publish(state);

    struct Case
    {
        double requested;
        double expectedInterval;
    };
    // Earlier than the sample: no prediction; later than 0.1 s: clamped to 0.1 s.
    const Case cases[] = {{9.0, 0.0}, {10.0, 0.0}, {10.05, 0.05}, {10.1, 0.1}, {11.0, 0.1}};
    for(const Case& c : cases)
    {
        TrackingState result;
        ASSERT_TRUE(reader.getStateAt(c.requested, result));
        EXPECT_NEAR(yawOf(result.headPose.pose.orientation), c.expectedInterval, 1e-5) << c.requested;
        EXPECT_NEAR(result.headPose.pose.position[0], 0.5 * c.expectedInterval, 1e-6) << c.requested;
        EXPECT_DOUBLE_EQ(result.headPose.timeSeconds, 10.0);
        EXPECT_EQ(result.lastCameraFrameCounter, 0u);
    }

    // A still head gets no prediction, whatever the interval.
    PublishedSensorState still = tracked(20.0);
    still.worldFromSensor.pose = yawPitch(0.3, 0.0);
    sensor.publish(still);
    TrackingState result;
    ASSERT_TRUE(reader.getStateAt(20.09, result));
    EXPECT_NEAR(yawOf(result.headPose.pose.orientation), 0.3, 1e-6);
}

TEST(SensorStateReaderTest, StatusBitsWithoutTheirDevicesCarryNoPose)
{
    struct Case
    {
        uint32_t published;
        uint32_t expected;
        bool pose;
    };
    const Case cases[] = {{0x21, 0x20, false}, {0xA1, 0xA1, true}, {0x87, 0x81, true}, {0xA7, 0xA7, true},
                          {0x00, 0x00, false}};
    SensorBlock sensor;
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    for(const Case& c : cases)
    {
        PublishedSensorState state = tracked(1.0);
        state.statusFlags = c.published;
        sensor.publish(state);
        TrackingState result;
        EXPECT_EQ(reader.getStateAt(1.0, result), c.pose) << c.published;
        EXPECT_EQ(result.statusFlags, c.expected) << c.published;
    }
    SensorStateReader none;
    TrackingState result;
    result.statusFlags = 0xFF;
    EXPECT_FALSE(none.getStateAt(1.0, result));
    EXPECT_EQ(result.statusFlags, 0u);
}

TEST(SensorStateReaderTest, RecentringTakesTheYawAndPositionAndKeepsPitch)
{
    SensorBlock sensor;
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    PublishedSensorState state = tracked(5.0);
    state.worldFromSensor.pose = yawPitch(1.2, 0.4);
    state.worldFromSensor.pose.position[0] = 0.3;
    state.worldFromSensor.pose.position[2] = -0.2;
    state.sensorToHeadCentre.position[2] = 0.05;
    sensor.publish(state);

    reader.recenterPose();
    DoublePose firstCentre = reader.centredFromWorld;
    reader.recenterPose();
    for(int i = 0; i < 4; ++i)
        EXPECT_NEAR(reader.centredFromWorld.orientation[i], firstCentre.orientation[i], 1e-12);

    TrackingState result;
    ASSERT_TRUE(reader.getStateAt(5.0, result));
    const float* q = result.headPose.pose.orientation;
    EXPECT_NEAR(yawOf(q), 0.0, 1e-5);
    // Only the pitch of 0.4 about x is left.
    EXPECT_NEAR(q[0], std::sin(0.2), 1e-5);
    EXPECT_NEAR(q[3], std::cos(0.2), 1e-5);
    for(int i = 0; i < 3; ++i)
        EXPECT_NEAR(result.headPose.pose.position[i], 0.0, 1e-6);
}

TEST(SensorStateReaderTest, ACopyMeetingAnUpdateTakesTheOtherSlot)
{
    SensorBlock sensor;
    sensor.publish(tracked(1.0)); // update 1 in slot 1
    // Update 2 has begun (slot 0 half written) and not ended.
    PublishedSensorState torn = tracked(99.0);
    torn.statusFlags = 0xDEAD;
    sensor.writeSlot(0, torn);
    sensor.block.updateBegin = 2;
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    PublishedSensorState copy;
    ASSERT_TRUE(reader.readPublished(copy));
    EXPECT_DOUBLE_EQ(copy.worldFromSensor.timeSeconds, 1.0);
}

TEST(SensorStateReaderTest, AReaderRacingTheWriterAlwaysGetsAWholeState)
{
    SensorBlock sensor;
    sensor.publish(tracked(0.0));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for(int n = 1; !done; ++n)
        {
            // Every field of update n carries n, so a torn copy shows as a mix.
            PublishedSensorState state = tracked(double(n));
            state.rawSampleSeconds = double(n);
            state.lastVisionFrameLatency = double(n);
            state.worldFromSensor.pose.position[0] = double(n);
            sensor.publish(state);
        }
    });
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    double previous = 0;
    for(int i = 0; i < 20000; ++i)
    {
        // A reader that keeps meeting updates gives up after a few tries (no pose this time);
        // whatever it does return is whole.
        PublishedSensorState copy;
        if(!reader.readPublished(copy))
            continue;
        double n = copy.worldFromSensor.timeSeconds;
        ASSERT_EQ(copy.rawSampleSeconds, n);
        ASSERT_EQ(copy.lastVisionFrameLatency, n);
        ASSERT_EQ(copy.worldFromSensor.pose.position[0], n);
        ASSERT_GE(n, previous);
        previous = n;
    }
    done = true;
    writer.join();
}

TEST(SensorStateReaderTest, AWriterThatNeverLetsGoGivesNoPoseInsteadOfHoldingTheReader)
{
    SensorBlock sensor;
    sensor.publish(tracked(1.0));
    // Begin counters that change without end, as a hostile or stuck writer's.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for(uint32_t n = 2; !done; ++n)
            __atomic_store_n(&sensor.block.updateBegin, n, __ATOMIC_RELEASE);
    });
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    // Every call returns (before, the reader spun for as long as the writer did); what it
    // returns is one slot's content (update 1, or the slot never written).
    bool slotContents = true;
    for(int i = 0; i < 1000; ++i)
    {
        PublishedSensorState copy;
        if(reader.readPublished(copy))
            slotContents = slotContents && (copy.worldFromSensor.timeSeconds == 1.0 || copy.worldFromSensor.timeSeconds == 0.0);
    }
    done = true;
    writer.join();
    EXPECT_TRUE(slotContents);
}

TEST(SensorStateReaderTest, ABlockShrunkAfterOpeningReadsAsNoPose)
{
    // The service's block as a file of its own, read through its descriptor.
    int descriptor = memfd_create("sensor-block", MFD_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    SensorBlock sensor;
    sensor.publish(tracked(2.0));
    ASSERT_EQ(pwrite(descriptor, &sensor.block, sizeof sensor.block, 0), ssize_t(sizeof sensor.block));
    SensorStateReader reader;
    reader.setBlockFile(descriptor);
    TrackingState state;
    ASSERT_TRUE(reader.getStateAt(2.0, state));
    EXPECT_EQ(state.statusFlags, 0xA1u);

    // Shrunk under a mapping, the next read of it would fault; through the descriptor it is short.
    for(off_t size : {off_t(600), off_t(8), off_t(0)})
    {
        ASSERT_EQ(ftruncate(descriptor, size), 0);
        EXPECT_FALSE(reader.getStateAt(2.0, state)) << size;
        EXPECT_EQ(state.statusFlags, 0u) << size;
        reader.recenterPose();
    }
    close(descriptor);
}

// A block cut to 600 bytes still holds slot 0 whole: read after an even update, it once gave the
// last pose published there, a head that no longer moves, without a line. The block is refused
// whatever the slot, with one line saying how far it was cut, however many frames read it.
TEST(SensorStateReaderTest, ABlockCutWhereOneSlotStillFitsIsRefusedWithALine)
{
    CapturedRuntimeLog log;
    int descriptor = memfd_create("sensor-block", MFD_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    SensorBlock sensor;
    sensor.publish(tracked(1.0));
    sensor.publish(tracked(2.0)); // update 2: slot 0, which ends before byte 600
    ASSERT_EQ(pwrite(descriptor, &sensor.block, sizeof sensor.block, 0), ssize_t(sizeof sensor.block));
    ASSERT_EQ(ftruncate(descriptor, 600), 0);
    SensorStateReader reader;
    reader.setBlockFile(descriptor);
    for(int frame = 0; frame < 100; ++frame)
    {
        TrackingState state;
        ASSERT_FALSE(reader.getStateAt(2.0, state)) << frame;
        EXPECT_EQ(state.statusFlags, 0u) << frame;
        PublishedSensorState copy;
        EXPECT_FALSE(reader.readPublished(copy)) << frame;
    }
    EXPECT_EQ(log.count("[SensorStateReader] The sensor block was cut to 600 bytes (1184 expected): no pose"), 1u)
        << log.text();
    close(descriptor);
}

// A pose that flips between good and NaN wrote a line at every flip (77 in a short run): the
// fault is said once, and the flips after it counted.
TEST(SensorStateReaderTest, APoseFlippingBetweenGoodAndNaNIsSaidOnce)
{
    CapturedRuntimeLog log;
    SensorBlock sensor;
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    const double start = repeatedLineClockSeconds();
    for(int frame = 0; frame < 200; ++frame)
    {
        PublishedSensorState state = tracked(3.0);
        state.worldFromSensor.pose.orientation[3] = frame % 2 == 0 ? std::nan("") : 1.0;
        sensor.publish(state);
        TrackingState result;
        EXPECT_EQ(reader.getStateAt(3.0, result), frame % 2 == 1) << frame;
    }
    // Said again at most once a minute, however slowly a busy machine ran the loop.
    const size_t allowed = 1 + size_t((repeatedLineClockSeconds() - start) / 60.0);
    const size_t said = log.count("The head pose is not finite or has no usable rotation: no pose");
    EXPECT_GE(said, 1u) << log.text();
    EXPECT_LE(said, allowed) << log.text();
}

TEST(SensorStateReaderTest, PosesThatAreNotFiniteOrHaveNoRotationAreNoPose)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case
    {
        const char* name;
        double orientation[4];
        double position[3];
        double angularVelocity;
        double centreOrientationW;
    };
    const Case cases[] = {{"NaN rotation", {nan, 0, 0, 1}, {0, 0, 0}, 0, 1},
                          {"infinite rotation", {0, inf, 0, 1}, {0, 0, 0}, 0, 1},
                          {"zero rotation", {0, 0, 0, 0}, {0, 0, 0}, 0, 1},
                          {"NaN position", {0, 0, 0, 1}, {0, nan, 0}, 0, 1},
                          {"position beyond a float", {0, 0, 0, 1}, {1e308, 0, 0}, 0, 1},
                          {"NaN angular velocity", {0, 0, 0, 1}, {0, 0, 0}, nan, 1},
                          {"centre of 1e308", {0, 0, 0, 1}, {0, 0, 0}, 0, 1e308}};
    for(const Case& c : cases)
    {
        SensorBlock sensor;
        PublishedSensorState state = tracked(3.0);
        std::memcpy(state.worldFromSensor.pose.orientation, c.orientation, sizeof c.orientation);
        std::memcpy(state.worldFromSensor.pose.position, c.position, sizeof c.position);
        state.worldFromSensor.angularVelocity[1] = c.angularVelocity;
        sensor.publish(state);
        SensorStateReader reader;
        reader.setBlock(&sensor.block);
        reader.centredFromWorld.orientation[3] = c.centreOrientationW;
        TrackingState result;
        EXPECT_FALSE(reader.getStateAt(3.0, result)) << c.name;
        EXPECT_EQ(result.statusFlags, 0u) << c.name;
    }

    // A finite rotation of another length is handed on normalised.
    SensorBlock sensor;
    PublishedSensorState state = tracked(3.0);
    state.worldFromSensor.pose.orientation[1] = 3.0;
    state.worldFromSensor.pose.orientation[3] = 4.0;
    sensor.publish(state);
    SensorStateReader reader;
    reader.setBlock(&sensor.block);
    TrackingState result;
    ASSERT_TRUE(reader.getStateAt(3.0, result));
    EXPECT_NEAR(result.headPose.pose.orientation[1], 0.6f, 1e-6);
    EXPECT_NEAR(result.headPose.pose.orientation[3], 0.8f, 1e-6);
}
