// The rule for a fault that can come back every frame: said once, again after a clear second,
// and counted in one line a minute in between.

#include "HeadMountedDisplay/Kernel/RepeatedLine.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CVR::RepeatedLine;

namespace
{
// One event of a case: at this second the fault occurs (true) or a good read comes (false).
struct Event
{
    double seconds;
    bool fault;
};

// The lines a run of events gives: "line" for the fault's line, "count N" for a count line.
std::vector<std::string> linesOf(const std::vector<Event>& events)
{
    CapturedRuntimeLog log;
    RepeatedLine line;
    for(const Event& event : events)
    {
        if(event.fault)
            line.sayIfDue(event.seconds, "", "line", "count");
        else
            line.clears(event.seconds);
    }
    std::vector<std::string> result;
    const std::string text = log.text();
    size_t start = 0;
    for(size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    {
        std::string one = text.substr(start, end - start);
        const std::string prefix = "Error: ";
        if(one.rfind(prefix, 0) == 0)
            one = one.substr(prefix.size());
        const std::string tail = " times in the last minute";
        if(one.size() > tail.size() && one.compare(one.size() - tail.size(), tail.size(), tail) == 0)
            one = one.substr(0, one.size() - tail.size());
        result.push_back(one);
    }
    return result;
}

std::vector<Event> flicker(double from, double to, double step)
{
    std::vector<Event> events;
    bool fault = true;
    for(double t = from; t < to; t += step, fault = !fault)
        events.push_back({t, fault});
    return events;
}
} // namespace

TEST(RepeatedLineTest, AFaultIsSaidOnceAgainAfterAClearSecondAndCountedInBetween)
{
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> lines;
    };
    std::vector<Event> everyFrame;
    for(int frame = 0; frame < 15 * 60; ++frame)
        everyFrame.push_back({frame / 60.0, true});
    std::vector<Event> minuteAndMore;
    for(int frame = 0; frame <= 61 * 10; ++frame)
        minuteAndMore.push_back({frame / 10.0, true});
    const Case cases[] = {
        {"every frame for 15 s", everyFrame, {"line"}},
        // Good reads between the faults (a pose that flips between good and NaN) do not bring the
        // line back: they never stay for a second.
        {"flickering for 15 s", flicker(0.0, 15.0, 0.05), {"line"}},
        {"back after half a clear second", {{0, true}, {1, false}, {1.5, true}}, {"line"}},
        {"back after a clear second", {{0, true}, {1, false}, {2, true}}, {"line", "line"}},
        {"counted, then back after a clear second",
         {{0, true}, {0.5, true}, {0.6, true}, {1, false}, {2.5, true}},
         {"line", "count 2", "line"}},
        {"over a minute: one count line", minuteAndMore, {"line", "count 600"}},
        {"a good read before any fault changes nothing", {{0, false}, {0.5, true}}, {"line"}},
    };
    for(const Case& c : cases)
        EXPECT_EQ(linesOf(c.events), c.lines) << c.name;
}
