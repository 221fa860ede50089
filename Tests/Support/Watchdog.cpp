#include "Support/Watchdog.h"

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// What the report tells, kept under one lock: the watchdog's thread reads it while the cases run.
// Made once and never freed, so that it outlives the static objects a process ends with while
// the watchdog's thread may still be waiting.
struct Standing
{
    std::mutex mutex;
    std::string testName;
    Clock::time_point testStart;
    std::string step;
    std::string lastFailure;
    std::vector<std::string> logs;
    Clock::time_point processStart = Clock::now();
};

Standing& standing()
{
    static Standing* const kept = new Standing;
    return *kept;
}

// The processes whose parent is the given one, from /proc.
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR* folder = opendir("/proc");
    if (!folder)
        return children;
    while (const dirent* entry = readdir(folder))
    {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "pid (name) state ppid ...": the name may hold blanks and brackets, the last ")" ends it.
        const size_t nameEnd = text.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream rest(text.substr(nameEnd + 1));
        std::string state;
        long parentPid = 0;
        if (rest >> state >> parentPid && parentPid == parent)
            children.push_back(pid);
    }
    closedir(folder);
    return children;
}

// Registered when the binary loads; with GAME_TEST_SECONDS set, starts the watch.
struct Registration
{
    Registration()
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
        const char* seconds = std::getenv("GAME_TEST_SECONDS");
        const long limit = seconds ? std::atol(seconds) : 0;
        if (limit <= 0)
            return;
        // CTest's clock started with the process that started this one. A window test is started
        // by the script that gives it an X server of its own (Support/with-own-display.sh), which
        // on a busy machine takes seconds, and hands its start (seconds since the epoch) on in
        // GAME_TEST_STARTED: the limit counts from there.
        if (const char* started = std::getenv("GAME_TEST_STARTED"))
        {
            const double since = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
                                 std::atof(started);
            if (since > 0.0 && since < static_cast<double>(limit))
                standing().processStart -=
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(since));
        }
        // The report and the ending take a moment (on a busy machine, seconds): a tenth of the
        // limit, from 5 s for the shortest to 20 s.
        const long margin = std::clamp(limit / 10, 5L, 20L);
        std::thread([limit, margin] { Watchdog::watch(std::chrono::seconds(limit), std::chrono::seconds(margin)); })
            .detach();
    }
};

const Registration registration;
} // namespace

void Watchdog::setStep(const std::string& step)
{
    std::lock_guard<std::mutex> lock(standing().mutex);
    standing().step = step;
}

void Watchdog::watchLog(const std::string& path)
{
    std::lock_guard<std::mutex> lock(standing().mutex);
    standing().logs.push_back(path);
}

void Watchdog::forgetLog(const std::string& path)
{
    std::lock_guard<std::mutex> lock(standing().mutex);
    std::vector<std::string>& logs = standing().logs;
    const auto found = std::find(logs.begin(), logs.end(), path);
    if (found != logs.end())
        logs.erase(found);
}

std::string Watchdog::report(std::chrono::seconds limit)
{
    std::lock_guard<std::mutex> lock(standing().mutex);
    const Standing& now = standing();
    const auto seconds = [](Clock::duration span) {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(span).count()) + " s";
    };
    const std::string tag = "[ TIMEOUT  ] ";
    std::string text = "\n" + tag + "The test ran " + seconds(Clock::now() - now.processStart) + " of the " +
                       seconds(limit) + " it is allowed and is ended now.\n";
    if (now.testName.empty())
        text += tag + "No case was running (start-up, or between cases).\n";
    else
        text += tag + "Running: " + now.testName + ", for " + seconds(Clock::now() - now.testStart) + ".\n";
    text += tag + "Its last step: " + (now.step.empty() ? std::string("(none named)") : now.step) + "\n";
    if (!now.lastFailure.empty())
        text += tag + "Its last failure: " + now.lastFailure + "\n";
    std::vector<std::string> logs = now.logs;
    if (logs.empty())
    {
        std::ifstream own("Log.txt");
        if (own)
            logs.push_back("Log.txt");
    }
    for (const std::string& log : logs)
        text += tag + "The last lines of " + log + ":\n" + lastLines(log, logLines);
    return text;
}

std::string Watchdog::lastLines(const std::string& path, int count)
{
    std::ifstream file(path);
    if (!file)
        return "   (" + path + " cannot be read)\n";
    std::deque<std::string> lines;
    for (std::string line; std::getline(file, line);)
    {
        lines.push_back(line);
        if (static_cast<int>(lines.size()) > count)
            lines.pop_front();
    }
    std::string text;
    for (const std::string& line : lines)
        text += "   " + line + "\n";
    return lines.empty() ? "   (" + path + " is empty)\n" : text;
}

void Watchdog::OnTestStart(const ::testing::TestInfo& test)
{
    std::lock_guard<std::mutex> lock(standing().mutex);
    standing().testName = std::string(test.test_suite_name()) + "." + test.name();
    standing().testStart = Clock::now();
    standing().step.clear();
    standing().lastFailure.clear();
}

void Watchdog::OnTestPartResult(const ::testing::TestPartResult& result)
{
    if (!result.failed())
        return;
    std::lock_guard<std::mutex> lock(standing().mutex);
    std::string where = result.file_name() ? std::string(result.file_name()) + ":" + std::to_string(result.line_number()) : "";
    std::string summary = result.summary();
    if (summary.size() > 400)
        summary = summary.substr(0, 400) + "...";
    standing().lastFailure = where + " " + summary;
}

void Watchdog::OnTestEnd(const ::testing::TestInfo&)
{
    std::lock_guard<std::mutex> lock(standing().mutex);
    standing().testName.clear();
    standing().step.clear();
}

void Watchdog::watch(std::chrono::seconds limit, std::chrono::seconds margin)
{
    // Nothing wakes this thread before its time: the process ends with it asleep when its tests
    // are done.
    std::mutex sleeping;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(sleeping);
    const Clock::time_point deadline = standing().processStart + limit - margin;
    while (Clock::now() < deadline)
        never.wait_until(lock, deadline);

    std::fflush(stdout);
    const std::string text = report(limit);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    endChildren();
    // No destructors: the case's own threads may be the ones that hang.
    std::_Exit(124);
}

void Watchdog::endChildren()
{
    // The games, X servers and tools the case started would outlive it: end them, and theirs.
    std::vector<pid_t> pending = childrenOf(getpid());
    for (size_t index = 0; index < pending.size() && index < 1000; ++index)
    {
        for (pid_t grandchild : childrenOf(pending[index]))
            pending.push_back(grandchild);
        kill(pending[index], SIGKILL);
    }
}
