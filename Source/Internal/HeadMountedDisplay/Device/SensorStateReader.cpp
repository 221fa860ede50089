/*
 * Turns the sensor state that the service publishes into a head pose for a requested time. A read
 * goes through the mapped block if there is one, otherwise through the file descriptor, and the
 * two update counters decide whether the copy is whole. The pose is then predicted forward in
 * double precision, moved into the centred space, shifted to the head centre and converted to
 * floats. Recentring reads the same block and replaces the centring pose that later state queries
 * apply. Data that cannot be read or used yields no pose, with the tracking bits cleared.
 */
#include "HeadMountedDisplay/Device/SensorStateReader.h"

#include "HeadMountedDisplay/Kernel/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace CVR
{
namespace
{
// The slot is copied as 32-bit words with atomic loads: the service writes it while we read,
// and only the update counters tell whether the copy is whole. The loads acquire (no fences,
// which ThreadSanitizer cannot follow): a word of a newer update brings that update's begin mark.
void copyMappedSlot(const SensorStateBlock* block, uint32_t slot, PublishedSensorState& state)
{
    constexpr size_t wordCount = sizeof(PublishedSensorState) / 4;
    uint32_t words[wordCount];
    // Masking with 1 lets callers pass a raw counter value: even updates live in slot 0, odd ones
    // in slot 1.
    const auto* source = reinterpret_cast<const uint32_t*>(block->slots[slot & 1]);
    for(size_t i = 0; i < wordCount; ++i)
        words[i] = __atomic_load_n(&source[i], __ATOMIC_ACQUIRE);
    std::memcpy(&state, words, sizeof state);
}

uint32_t loadCounter(const uint32_t& counter) { return __atomic_load_n(&counter, __ATOMIC_ACQUIRE); }

bool readWhole(int descriptor, void* target, size_t bytes, off_t offset)
{
    // A short read counts as a failure, which is what a file cut below the requested range gives.
    // The read does not move the descriptor's file position.
    return pread(descriptor, target, bytes, offset) == ssize_t(bytes);
}

bool allFinite(const double* values, int count)
{
    // The second test catches values that are finite as double but overflow as float, such as
    // 1e300, since results are handed out as floats.
    for(int i = 0; i < count; ++i)
        if(!std::isfinite(values[i]) || !std::isfinite(float(values[i])))
            return false;
    return true;
}

// The rotation lengths below this (or non-finite ones) carry no direction worth normalising.
constexpr double shortestUsableRotation = 1e-6;

constexpr const char* unusablePose = "The head pose is not finite or has no usable rotation";
constexpr const char* unusablePoseCounted = "The head pose was not usable";

// Components are x, y, z, w. The product is built in locals first, so the result may be the same
// array as an input.
void quaternionMultiply(const double* a, const double* b, double* result)
{
    double x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    double y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    double z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    double w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    result[0] = x;
    result[1] = y;
    result[2] = z;
    result[3] = w;
}

// Computes q * v * conjugate(q). This is a pure rotation only for a unit q; any other length also
// scales the vector by its square.
void rotate(const double* q, const double* v, double* result)
{
    double vector[4] = {v[0], v[1], v[2], 0.0};
    double conjugate[4] = {-q[0], -q[1], -q[2], q[3]};
    double temporary[4];
    double rotated[4];
    quaternionMultiply(q, vector, temporary);
    quaternionMultiply(temporary, conjugate, rotated);
    result[0] = rotated[0];
    result[1] = rotated[1];
    result[2] = rotated[2];
}

void toRecord(const DoublePose& pose, PoseRecord& record)
{
    for(int i = 0; i < 4; ++i)
        record.orientation[i] = float(pose.orientation[i]);
    for(int i = 0; i < 3; ++i)
        record.position[i] = float(pose.position[i]);
}

void toFloats(const double* source, float* destination)
{
    for(int i = 0; i < 3; ++i)
        destination[i] = float(source[i]);
}

double length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
} // namespace

// Fetches both counters, though a caller uses just one per call, since the moment of each read
// matters. On failure neither output is changed.
bool SensorStateReader::readCounters(uint32_t& begin, uint32_t& end) const
{
    if(block != nullptr)
    {
        end = loadCounter(block->updateEnd);
        begin = loadCounter(block->updateBegin);
        return true;
    }
    uint32_t counters[2];
    if(!readWhole(blockFile, counters, sizeof counters, 0))
        return false;
    begin = counters[0];
    end = counters[1];
    return true;
}

bool SensorStateReader::copySlot(uint32_t slot, PublishedSensorState& state) const
{
    if(block != nullptr)
    {
        copyMappedSlot(block, slot, state);
        return true;
    }
    // For slot 3 the offset is 8 + 1 * 512 = 520.
    return readWhole(blockFile, &state, sizeof state, off_t(sensorStateSlotOffset + (slot & 1) * sensorStateSlotSize));
}

off_t SensorStateReader::blockBytes() const
{
    // A mapped block is taken to be full size; only the descriptor's file is measured. -1 means
    // there is no file or its size is unknown.
    if(block != nullptr)
        return off_t(sensorStateBlockSize);
    struct stat status;
    if(blockFile < 0 || fstat(blockFile, &status) != 0)
        return -1;
    return status.st_size;
}

// On false the output may hold a partial or mixed copy, so callers must not use it.
bool SensorStateReader::readPublished(PublishedSensorState& state) const
{
    if(!hasBlock())
        return false;
    // Checked on every read, because the file can shrink after it was opened.
    if(blockFile >= 0 && blockBytes() < off_t(sensorStateBlockSize))
        return false;
    for(int attempt = 0; attempt < readAttempts; ++attempt)
    {
        // The end counter is read before the copy and the begin counter after it.
        uint32_t begin = 0, end = 0, ignored = 0;
        if(!readCounters(ignored, end) || !copySlot(end, state) || !readCounters(begin, ignored))
            return false;
        // No newer update had begun by the end of the copy, so it is whole. With end 4 and begin
        // 4, slot 0 is good; with begin 6, slot 0 is being rewritten and update 5 in slot 1 is
        // taken instead.
        if(begin == end)
            return true;
        // An update is under way in begin's slot: the other one holds the last complete state.
        if(!copySlot(begin + 1, state))
            return false;
        uint32_t beginAgain = 0;
        if(!readCounters(beginAgain, ignored))
            return false;
        // A begin counter that has not moved shows that the writer did not turn to the slot just
        // copied.
        if(beginAgain == begin)
            return true;
    }
    return false;
}

// Returns false so that callers can report and leave in one statement. It clears the status flags
// and touches nothing else in the state.
bool SensorStateReader::noPose(TrackingState& state, RepeatedLine& line, const char* why, const char* counted)
{
    char text[200];
    snprintf(text, sizeof text, "%s: no pose", why);
    line.sayIfDue(repeatedLineClockSeconds(), "[SensorStateReader] ", text, counted);
    state.statusFlags = 0;
    return false;
}

bool SensorStateReader::isUsable(const PoseRecord& pose, double* rotationLength)
{
    double orientation[4];
    double position[3];
    for(int i = 0; i < 4; ++i)
        orientation[i] = pose.orientation[i];
    for(int i = 0; i < 3; ++i)
        position[i] = pose.position[i];
    if(!allFinite(orientation, 4) || !allFinite(position, 3))
        return false;
    // Squaring in double cannot overflow here, since the components came from floats: the largest,
    // about 3.4e38, squares to about 1.2e77.
    double length = std::sqrt(orientation[0] * orientation[0] + orientation[1] * orientation[1] +
                              orientation[2] * orientation[2] + orientation[3] * orientation[3]);
    if(!std::isfinite(length) || length < shortestUsableRotation)
        return false;
    // Written only for a usable pose, and optional for callers that just want the answer.
    if(rotationLength != nullptr)
        *rotationLength = length;
    return true;
}

// Scales the rotation to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1). An unusable pose is
// left unchanged.
bool SensorStateReader::makeUsable(PoseRecord& pose)
{
    double length = 1.0;
    if(!isUsable(pose, &length))
        return false;
    for(int i = 0; i < 4; ++i)
        pose.orientation[i] = float(double(pose.orientation[i]) / length);
    return true;
}

// The result applies b first and then a: b's position is turned by a's rotation before a's
// position is added.
DoublePose SensorStateReader::compose(const DoublePose& a, const DoublePose& b)
{
    DoublePose result;
    quaternionMultiply(a.orientation, b.orientation, result.orientation);
    double rotated[3];
    rotate(a.orientation, b.position, rotated);
    for(int i = 0; i < 3; ++i)
        result.position[i] = a.position[i] + rotated[i];
    return result;
}

// Uses the conjugate as the inverse rotation, which holds only for a unit quaternion. Composing
// the result with the pose then gives no rotation and no offset.
DoublePose SensorStateReader::inverse(const DoublePose& pose)
{
    DoublePose result;
    result.orientation[0] = -pose.orientation[0];
    result.orientation[1] = -pose.orientation[1];
    result.orientation[2] = -pose.orientation[2];
    result.orientation[3] = pose.orientation[3];
    double rotated[3];
    rotate(result.orientation, pose.position, rotated);
    for(int i = 0; i < 3; ++i)
        result.position[i] = -rotated[i];
    return result;
}

DoublePose SensorStateReader::predictPose(const DoubleMotionState& motion, double seconds)
{
    double angularSpeed = length(motion.angularVelocity);
    double linearSpeed = length(motion.linearVelocity);
    // Slow motion is predicted over a shorter time, so a head at rest does not drift on sensor
    // noise. With speeds adding up to 0.5 the limit is 0.1 s; with both at 0 nothing is predicted.
    double dt = std::fmin(seconds, 0.2 * (linearSpeed + angularSpeed));
    DoublePose result = motion.pose;
    if(angularSpeed > 0.001)
    {
        double step[4] = {0.0, 0.0, 0.0, 1.0};
        double squared = angularSpeed * angularSpeed;
        if(squared != 0.0)
        {
            double halfAngle = angularSpeed * dt / 2;
            // Dividing by the speed turns the velocity into a unit axis within the same factor. At
            // speed 2 and dt 0.1 the half angle is 0.1, the factor about 0.0499 and w about 0.995.
            double scale = std::sin(halfAngle) / angularSpeed;
            step[0] = motion.angularVelocity[0] * scale;
            step[1] = motion.angularVelocity[1] * scale;
            step[2] = motion.angularVelocity[2] * scale;
            step[3] = std::cos(halfAngle);
        }
        // The step stands on the right, so the angular velocity is taken in the sensor's own axes,
        // not the world's.
        quaternionMultiply(motion.pose.orientation, step, result.orientation);
    }
    for(int i = 0; i < 3; ++i)
        result.position[i] = motion.pose.position[i] + motion.linearVelocity[i] * dt;
    return result;
}

// True means that a new head pose was stored. Every false return leaves the orientation, position
// and camera bits clear, so callers can also go by the flags.
bool SensorStateReader::getStateAt(double absoluteSeconds, TrackingState& state)
{
    if(!hasBlock())
    {
        state.statusFlags = 0;
        return false;
    }
    PublishedSensorState published;
    // A shrunk block or a writer that never lets go: no pose this time.
    const double now = repeatedLineClockSeconds();
    if(!readPublished(published))
    {
        // The size is asked for again only to tell a cut file from a busy writer in the message.
        const off_t size = blockBytes();
        if(blockFile >= 0 && size >= 0 && size < off_t(sensorStateBlockSize))
        {
            char why[160];
            snprintf(why, sizeof why, "The sensor block was cut to %lld bytes (%u expected)", (long long)size,
                     unsigned(sensorStateBlockSize));
            return noPose(state, unreadableLine, why, "The sensor state could not be read whole");
        }
        return noPose(state, unreadableLine, "The sensor state cannot be read whole (block shrunk or never still)",
                      "The sensor state could not be read whole");
    }
    // Stands when no tracking is reported; a state that gets motion data receives the sample's own
    // time further down.
    state.headPose.timeSeconds = absoluteSeconds;
    uint32_t status = published.statusFlags;
    // Without a headset all three tracking bits go; without a position source only position and
    // camera go. Flags 0x87 become 0x81, so orientation alone still gives a pose.
    if((status & statusHmdConnected) == 0)
        status &= ~uint32_t(0x07);
    if((status & statusPositionConnected) == 0)
        status &= ~uint32_t(0x06);
    state.statusFlags = status;
    // Other bits, such as the headset being connected, stay in the state for the caller.
    if((status & 0x07) == 0)
        return false;

    const DoubleMotionState& motion = published.worldFromSensor;
    // Motion that is not finite would carry on into the prediction and the reported velocities.
    if(!allFinite(motion.angularVelocity, 3) || !allFinite(motion.linearVelocity, 3) ||
       !allFinite(motion.angularAcceleration, 3) || !allFinite(motion.linearAcceleration, 3) ||
       !std::isfinite(motion.timeSeconds))
        return noPose(state, unusableLine, unusablePose, unusablePoseCounted);
    // A time before the sample gives 0: the pose is never extrapolated backwards.
    double dt = absoluteSeconds - motion.timeSeconds;
    if(dt < 0.0)
        dt = 0.0;
    // Limits how far a late sample or a distant request can carry the motion; predictPose may
    // shorten the interval further.
    if(dt > maximumPredictionSeconds)
    {
        char text[120];
        snprintf(text, sizeof text, "Prediction interval too high: %f s, clamping at %f s", dt, maximumPredictionSeconds);
        clampLine.sayIfDue(now, "[SensorStateReader] ", text, "The prediction interval was clamped");
        dt = maximumPredictionSeconds;
    }

    // The state is filled from here on, so a head pose rejected below leaves the new velocities
    // and sample time beside the old pose, with status 0.
    toFloats(motion.angularVelocity, state.headPose.angularVelocity);
    toFloats(motion.linearVelocity, state.headPose.linearVelocity);
    toFloats(motion.angularAcceleration, state.headPose.angularAcceleration);
    toFloats(motion.linearAcceleration, state.headPose.linearAcceleration);
    state.headPose.timeSeconds = motion.timeSeconds;
    // Read from the inside out: the predicted sensor pose in the world, moved into the centred
    // space, then offset from the sensor to the head centre.
    DoublePose head = compose(compose(centredFromWorld, predictPose(motion, dt)), published.sensorToHeadCentre);
    // A head pose that is not finite or has no usable rotation (a hostile or broken service, or a
    // centring pose out of range) is no pose: neither the game's camera nor the timewarp may see
    // it, so the state keeps the pose it had.
    PoseRecord headRecord;
    toRecord(head, headRecord);
    // Tested after the conversion, on the very floats that are handed out; it also removes length
    // errors built up by the products.
    if(!makeUsable(headRecord))
        return noPose(state, unusableLine, unusablePose, unusablePoseCounted);
    state.headPose.pose = headRecord;

    toRecord(compose(centredFromWorld, published.worldFromCamera), state.cameraPose);
    DoublePose levelled;
    // The orientation keeps its identity default, so the camera's tilt is dropped and just its
    // position is used.
    std::memcpy(levelled.position, published.worldFromCamera.position, sizeof levelled.position);
    toRecord(compose(centredFromWorld, levelled), state.levelledCameraPose);

    std::memcpy(state.rawSensorData.accelerometer, published.accelerometer, sizeof published.accelerometer);
    std::memcpy(state.rawSensorData.gyro, published.gyro, sizeof published.gyro);
    std::memcpy(state.rawSensorData.magnetometer, published.magnetometer, sizeof published.magnetometer);
    state.rawSensorData.temperature = published.temperature;
    state.rawSampleSeconds = published.rawSampleSeconds;
    state.lastVisionProcessingSeconds = published.lastVisionProcessingSeconds;
    state.lastVisionFrameLatency = published.lastVisionFrameLatency;
    // The service publishes no camera frame counter: a defined value keeps the latency
    // statistics' comparison meaningful.
    state.lastCameraFrameCounter = 0;
    return true;
}

// Makes the current head position and heading the new origin. Pitch and roll are left out so that
// the horizon stays level, and any failure keeps the previous centre.
void SensorStateReader::recenterPose()
{
    if(!hasBlock())
        return;
    PublishedSensorState published;
    if(!readPublished(published))
        return;
    DoublePose head = compose(published.worldFromSensor.pose, published.sensorToHeadCentre);
    const double x = head.orientation[0], y = head.orientation[1], z = head.orientation[2], w = head.orientation[3];
    // Heading of the head's turned z axis, from its x and z parts. A quarter turn about y has y =
    // w = 0.7071, giving atan2(1, 0), or 90 degrees.
    double yaw = std::atan2(2 * (w * y + x * z), w * w - x * x - y * y + z * z);
    // This term is the sine of the pitch. Near 1 or -1 the head looks straight up or down, the z
    // axis has no horizontal part, and the heading would be arbitrary.
    if(std::fabs(2 * (w * x - y * z)) > 0.999999999999)
        yaw = 0.0;
    DoublePose centre;
    // A rotation about the vertical axis alone, of unit length as inverse requires.
    centre.orientation[0] = 0.0;
    centre.orientation[1] = std::sin(yaw / 2);
    centre.orientation[2] = 0.0;
    centre.orientation[3] = std::cos(yaw / 2);
    std::memcpy(centre.position, head.position, sizeof centre.position);
    // A head that is not finite gives no centre: the old one stays.
    if(!allFinite(centre.orientation, 4) || !allFinite(centre.position, 3))
        return;
    // Stored inverted, so that composing it with the head pose just read gives position 0 and
    // heading 0.
    centredFromWorld = inverse(centre);
}

} // namespace CVR
