#pragma once
// The runtime's high-resolution timer on the monotonic clock. Only differences and comparisons of
// its own values mean anything; it is valid between RuntimeSystem::start and stop.

#include <stdint.h>

namespace CVR {

class RuntimeTimer
{
public:
    static void initialize();
    static void shutdown();
    static double seconds();
    static uint64_t nanoseconds();

    // Blending of a fine counter with a coarse millisecond clock, for clocks whose counter may
    // drift: the counter drives the time, held within 2 ms ahead of and 1 ms behind the
    // millisecond clock, and a re-based time never goes backwards. The monotonic clock needs
    // none of this; the blend is kept for counters that do.
    struct Blend
    {
        uint32_t lastMillis = 0;
        uint32_t wrapCount = 0;
        uint64_t offsetNanos = 0;
        uint64_t lastNanos = 0;

        uint64_t next(uint64_t counterNanos, uint32_t millis);
    };
};

} // namespace CVR
