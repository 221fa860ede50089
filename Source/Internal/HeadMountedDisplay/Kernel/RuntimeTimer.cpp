/*
 * Reads the monotonic clock as nanoseconds or seconds, and blends a drifting counter with a
 * wrapping millisecond clock.
 */
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"

#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

namespace CVR {

namespace {

// The monotonic clock counts nanoseconds directly: one read and no lock.
const double secondsPerCount = 1e-9;

} // namespace

void RuntimeTimer::initialize()
{
}

void RuntimeTimer::shutdown()
{
}

uint64_t RuntimeTimer::nanoseconds()
{
    return PosixPlatform::monotonicNanoseconds();
}

double RuntimeTimer::seconds()
{
    return static_cast<double>(PosixPlatform::monotonicNanoseconds()) * secondsPerCount;
}

uint64_t RuntimeTimer::Blend::next(uint64_t counterNanos, uint32_t millis)
{
    // A smaller value than last time means the 32-bit count wrapped: wrapCount 1 and millis 5 make
    // 4294967301 ms.
    if (millis < lastMillis)
        ++wrapCount;
    lastMillis = millis;
    const uint64_t millisNanos = ((static_cast<uint64_t>(wrapCount) << 32) + millis) * 1000000ull;
    if (offsetNanos == 0)
        offsetNanos = counterNanos - millisNanos;
    uint64_t t = counterNanos - offsetNanos;
    bool clamped = true;
    if (t > millisNanos + 2000000ull)
        t = millisNanos + 2000000ull;
    else if (t + 1000000ull < millisNanos)
        t = millisNanos - 1000000ull;
    else
        clamped = false;
    // Re-basing lets the next call continue from the clamped time: a counter time of 105 ms
    // against 100 ms gives 102 ms, and the offset grows by 3 ms.
    if (clamped)
    {
        if (t < lastNanos)
            t = lastNanos;
        offsetNanos = counterNanos - t;
    }
    lastNanos = t;
    return t;
}

} // namespace CVR
