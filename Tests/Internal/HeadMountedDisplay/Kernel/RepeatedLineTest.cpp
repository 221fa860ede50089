// The rule for a fault that can come back every frame: said once, then at most one line a
// minute, the count of what came since or the line again after a minute without the fault.

#include "HeadMountedDisplay/Kernel/RepeatedLine.h"
#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CVR::RepeatedLine;

namespace
{
// One event of a case: at this second the fault occurs (true) or a good read comes (false;
// it changes nothing, and stands for the reads between the faults).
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
        for(const std::string tail : {" times in the last minute", " times in the last 5 minutes"})
            if(one.size() > tail.size() && one.compare(one.size() - tail.size(), tail.size(), tail) == 0)
                one = one.substr(0, one.size() - tail.size()) + (tail.find('5') != std::string::npos ? " in 5" : "");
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

// A fault that comes for a few frames every 2 to 5 s, from the first second to the last, over
// the given seconds (a hostile service that breaks its stream now and then).
std::vector<Event> flipping(double seconds)
{
    std::vector<Event> events;
    const double gaps[] = {2.0, 3.5, 5.0, 2.5, 4.0};
    int gap = 0;
    for(double t = 0.0; t < seconds; t += gaps[gap++ % 5])
    {
        events.push_back({t, true});
        events.push_back({t + 0.02, true});
        events.push_back({t + 0.5, false});
    }
    return events;
}

// A flooding service: the fault at every frame (60 a second) for the given seconds.
std::vector<Event> flooding(double seconds)
{
    std::vector<Event> events;
    for(int frame = 0; frame < int(seconds * 60); ++frame)
        events.push_back({frame / 60.0, true});
    return events;
}
} // namespace

TEST(RepeatedLineTest, AFaultIsSaidOnceAndThenAtMostOneLineAMinute)
{
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> lines;
    };
    std::vector<Event> minuteAndMore;
    for(int frame = 0; frame <= 61 * 10; ++frame)
        minuteAndMore.push_back({frame / 10.0, true});
    const Case cases[] = {
        {"every frame for 15 s", flooding(15.0), {"line"}},
        {"flickering for 15 s", flicker(0.0, 15.0, 0.05), {"line"}},
        // A return after clear seconds is counted: it came every 2 to 5 s, and each return was a
        // count line of its own ("221 times", then "12 times" 2 s later).
        {"back after a clear second", {{0, true}, {1, false}, {2, true}}, {"line"}},
        {"counted, then back within the minute", {{0, true}, {0.5, true}, {1, false}, {2.5, true}}, {"line"}},
        {"over a minute: one count line", minuteAndMore, {"line", "count 600"}},
        {"flipping for a minute", flipping(60.0), {"line"}},
        {"back after a minute without it", {{0, true}, {61, true}}, {"line", "line"}},
        {"counted, then back five minutes later", {{0, true}, {30, true}, {300, true}}, {"line", "count 2 in 5"}},
        {"a good read before any fault changes nothing", {{0, false}, {0.5, true}}, {"line"}},
    };
    for(const Case& c : cases)
        EXPECT_EQ(linesOf(c.events), c.lines) << c.name;
}

// Ten minutes of a fault that flips every 2 to 5 s and of a service that floods every frame: the
// lines said stand a minute apart or more, and the count lines add up to what came between.
TEST(RepeatedLineTest, AFlippingFaultAndAFloodingServiceSayAtMostOneLineAMinute)
{
    const struct
    {
        const char* name;
        std::vector<Event> events;
    } runs[] = {{"flipping", flipping(600.0)}, {"flooding", flooding(600.0)}};
    for(const auto& run : runs)
    {
        RepeatedLine line;
        std::vector<double> said;
        int faults = 0;
        int counted = 0;
        for(const Event& event : run.events)
        {
            if(!event.fault)
                continue;
            ++faults;
            const RepeatedLine::Say say = line.occurs(event.seconds);
            if(say != RepeatedLine::Say::Nothing)
                said.push_back(event.seconds);
            if(say == RepeatedLine::Say::Count)
            {
                counted += line.countToSay();
                EXPECT_GE(line.countedSeconds(), 60.0) << run.name;
            }
        }
        ASSERT_GE(said.size(), 9u) << run.name; // the line, then one a minute
        EXPECT_LE(said.size(), 10u) << run.name;
        for(size_t k = 1; k < said.size(); ++k)
            EXPECT_GE(said[k] - said[k - 1], 60.0) << run.name << ": line " << k;
        // Every fault is the first line, in a count, or counted after the last line.
        EXPECT_LE(1 + counted, faults) << run.name;
        EXPECT_GT(1 + counted, faults - 60 * 60) << run.name;
    }
}
