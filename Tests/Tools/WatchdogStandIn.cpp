// A stand-in test binary for WatchdogTest.py: a case that passes, then one that writes a log,
// starts a process of its own and names its step, and then runs on far past the limit the tool
// test gives it. The watchdog every test binary carries must report where it stood and end it,
// with the process it started, before CTest would.

#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

TEST(StandIn, Passes)
{
    SUCCEED();
}

TEST(StandIn, RunsPastItsLimit)
{
    const std::string log = (std::filesystem::current_path() / "StandIn.log").string();
    {
        std::ofstream file(log);
        for (int line = 1; line <= 20; ++line)
            file << "stand-in log line " << line << "\n";
    }
    Watchdog::watchLog(log);
    // A process of the case's own, as a game or an X server is: its id in child.pid.
    const pid_t child = fork();
    if (child == 0)
    {
        execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::ofstream("child.pid") << child << "\n";
    Watchdog::setStep("running on past the limit");
    // Ten minutes, far past the seconds the tool test allows.
    for (int slept = 0; slept < 6000; ++slept)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FAIL() << "the watchdog did not end the stand-in";
}
