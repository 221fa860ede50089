/*
 * Limits a recurring fault to one log line a minute: occurs decides from the caller's clock, and
 * sayIfDue words the result.
 */
#include "HeadMountedDisplay/Kernel/RepeatedLine.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

namespace CVR
{
RepeatedLine::Say RepeatedLine::occurs(double seconds)
{
    if(!said)
    {
        said = true;
        lastLineSeconds = seconds;
        return Say::Line;
    }
    // A clock that went back (another clock's seconds) starts the minute again.
    if(seconds < lastLineSeconds)
        lastLineSeconds = seconds;
    if(seconds - lastLineSeconds < countSeconds)
    {
        ++unsaid;
        return Say::Nothing;
    }
    reportedSeconds = seconds - lastLineSeconds;
    lastLineSeconds = seconds;
    if(unsaid == 0)
        return Say::Line;
    // The present occurrence is not in unsaid, hence the + 1: faults at 0, 10, 20 and 65 seconds
    // give a line at 0 and a count of 3 at 65.
    reported = unsaid + 1;
    unsaid = 0;
    return Say::Count;
}

void RepeatedLine::sayIfDue(double seconds, const char* prefix, const char* what, const char* counted)
{
    const Say say = occurs(seconds);
    // Rounded down: 65 seconds reads as "the last minute", 150 as "the last 2 minutes".
    const int minutes = int(reportedSeconds / countSeconds);
    if(say == Say::Count && minutes < 2)
        logError("%s%s %d times in the last minute", prefix, counted, reported);
    else if(say == Say::Count)
        logError("%s%s %d times in the last %d minutes", prefix, counted, reported, minutes);
    else if(say == Say::Line)
        logError("%s%s", prefix, what);
}

double repeatedLineClockSeconds() { return double(PosixPlatform::monotonicNanoseconds()) / 1e9; }

} // namespace CVR
