#pragma once
// A log line about a fault that can come back at every frame (a sensor block that cannot be
// read, a pose that is not finite, a service that floods its log): said the first time, said
// again only once the fault has stayed away for a whole second, and in between counted and
// reported as one line a minute. A good read now and then does not bring the line back, so a
// fault that flickers costs the player's log a line a minute, not one per frame.

#include <cstdint>

namespace CVR
{
class RepeatedLine
{
public:
    enum class Say
    {
        Nothing, // counted, not said
        Line,    // say the fault's line now
        Count,   // say the count line now (countToSay occurrences since the last line)
    };

    // The fault happened at the given time (seconds of any steady clock). A Count is answered
    // at the first occurrence a minute or more after the last line, and for what was counted
    // when the fault comes back after a clear second (the Line follows with the next call).
    Say occurs(double seconds);
    // The fault did not happen at this time (a good read).
    void clears(double seconds);
    // The occurrences a Count reports.
    int countToSay() const { return reported; }

    // The fault's line, or the count line, as the outcome of occurs says, through logError.
    // what: the line itself; counted: the fault's short text for the count line, as in
    // "[SensorStateReader] The sensor state could not be read whole 264 times in the last minute".
    void sayIfDue(double seconds, const char* prefix, const char* what, const char* counted);
    // Whether the next occurrence would be said (first time, or after a clear second).
    bool isDue(double seconds) const;

    static constexpr double clearSeconds = 1.0;
    static constexpr double countSeconds = 60.0;

private:
    bool said = false;
    double lastLineSeconds = 0.0;
    double clearedSince = -1.0; // -1: not cleared since the last occurrence
    int unsaid = 0;
    int reported = 0;
};

// The seconds of the monotonic clock, for callers of RepeatedLine without a clock of their own.
double repeatedLineClockSeconds();

} // namespace CVR
