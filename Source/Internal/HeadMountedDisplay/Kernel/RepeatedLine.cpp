#include "HeadMountedDisplay/Kernel/RepeatedLine.h"

#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

namespace CVR
{
bool RepeatedLine::isDue(double seconds) const
{
    return !said || (clearedSince >= 0.0 && seconds - clearedSince >= clearSeconds);
}

RepeatedLine::Say RepeatedLine::occurs(double seconds)
{
    if(isDue(seconds))
    {
        // What was counted since the last line is said first; the line comes with the next call.
        if(unsaid > 0)
        {
            reported = unsaid;
            unsaid = 0;
            return Say::Count;
        }
        said = true;
        clearedSince = -1.0;
        lastLineSeconds = seconds;
        return Say::Line;
    }
    clearedSince = -1.0;
    ++unsaid;
    if(seconds - lastLineSeconds < countSeconds)
        return Say::Nothing;
    reported = unsaid;
    unsaid = 0;
    lastLineSeconds = seconds;
    return Say::Count;
}

void RepeatedLine::clears(double seconds)
{
    if(said && clearedSince < 0.0)
        clearedSince = seconds;
}

void RepeatedLine::sayIfDue(double seconds, const char* prefix, const char* what, const char* counted)
{
    Say say = occurs(seconds);
    if(say == Say::Count)
    {
        logError("%s%s %d times in the last minute", prefix, counted, reported);
        if(isDue(seconds))
            say = occurs(seconds);
    }
    if(say == Say::Line)
        logError("%s%s", prefix, what);
}

double repeatedLineClockSeconds() { return double(PosixPlatform::monotonicNanoseconds()) / 1e9; }

} // namespace CVR
