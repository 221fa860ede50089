#pragma once
// The CPU time of this process's threads, read from /proc: the draw benchmarks take the render
// thread's and the software rasteriser's time per frame from two readings.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

namespace BenchmarkThreads
{
struct ThreadTicks
{
    long long ticks = 0;     // user and system clock ticks
    bool rasteriser = false; // one of llvmpipe's threads
};

// Every thread of this process but the main one, by thread id.
inline std::map<std::string, ThreadTicks> threadTicks()
{
    std::map<std::string, ThreadTicks> threads;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        const std::string tid = entry.path().filename().string();
        std::ifstream file(entry.path() / "stat");
        std::string line;
        if (tid == self || !std::getline(file, line))
            continue;
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        long long user = 0;
        long long system = 0;
        // State is the first field after the name; user and system time are the 12th and 13th.
        for (int index = 1; index <= 13 && fields >> field; ++index)
        {
            if (index == 12)
                user = std::atoll(field.c_str());
            if (index == 13)
                system = std::atoll(field.c_str());
        }
        threads[tid] = {user + system, line.compare(open + 1, 8, "llvmpipe") == 0};
    }
    return threads;
}

struct UsedTicks
{
    long long render = 0;     // the busiest thread but the rasteriser's: the render thread
    long long rasteriser = 0; // the rasteriser's threads together
};

// What the threads used since the reading before, in a benchmark whose main thread is the logic
// thread.
inline UsedTicks ticksSince(const std::map<std::string, ThreadTicks>& before)
{
    UsedTicks used;
    for (const auto& [tid, now] : threadTicks())
    {
        const auto then = before.find(tid);
        const long long ticks = now.ticks - (then == before.end() ? 0 : then->second.ticks);
        if (now.rasteriser)
            used.rasteriser += ticks;
        else
            used.render = std::max(used.render, ticks);
    }
    return used;
}

// Milliseconds of CPU time per frame.
inline double msPerFrame(long long ticks, int frames)
{
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / frames;
}
}
