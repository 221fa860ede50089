#pragma once
// A log line about a fault that can come back at every frame (a sensor block that cannot be
// read, a pose that is not finite, a prediction interval clamped, a service that floods its log):
// said the first time, and after that at most one line a minute: the count of the occurrences
// since the last line when there were any, or the fault's line again when it comes back after a
// minute or more without one. A fault that flickers, or comes and goes every few seconds, costs
// the player's log a line a minute, not one per frame or per return.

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

    // The fault happened at the given time (seconds of any steady clock). The first occurrence
    // is a Line; the first one a minute or more after the last line is a Count when occurrences
    // were counted since (this one with them), else a Line; every other one is counted.
    Say occurs(double seconds);
    // The occurrences a Count reports, and the seconds they were counted over (a minute or more).
    int countToSay() const { return reported; }
    double countedSeconds() const { return reportedSeconds; }

    // The fault's line, or the count line, as the outcome of occurs says, through logError.
    // what: the line itself; counted: the fault's short text for the count line, as in
    // "[SensorStateReader] The sensor state could not be read whole 264 times in the last minute"
    // ("in the last 5 minutes" when the count ran that long).
    void sayIfDue(double seconds, const char* prefix, const char* what, const char* counted);

    static constexpr double countSeconds = 60.0;

private:
    bool said = false;
    double lastLineSeconds = 0.0;
    int unsaid = 0;
    int reported = 0;
    double reportedSeconds = 0.0;
};

// The seconds of the monotonic clock, for callers of RepeatedLine without a clock of their own.
double repeatedLineClockSeconds();

} // namespace CVR
