#pragma once
// Ends a test process that is about to run out of the time CTest allows it, after it has said
// where it stood: the case it was in and for how long, the step the case last named, its last
// failure, and the last lines of the game logs it watches. CTest's own kill comes after the whole
// limit and leaves only what the process had printed, often no more than "[ RUN ]" of a case.
//
// CTest passes the test's limit in GAME_TEST_SECONDS (see SuiteTests.cmake); the watchdog ends
// the process (and the processes it started) a little before that, with exit status 124. A test
// binary run by hand, without the variable, has no watchdog. Every test binary carries one: it
// registers itself with GoogleTest when the binary loads.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

class Watchdog : public ::testing::EmptyTestEventListener
{
public:
    // The step the running case is at ("waiting for the pause menu's caption"), shown should the
    // test run out of time; a new case starts with none.
    static void setStep(const std::string& step);
    // A log whose last lines are shown should the test run out of time (a game's Log.txt), until
    // it is forgotten. With none watched, the working folder's Log.txt is shown.
    static void watchLog(const std::string& path);
    static void forgetLog(const std::string& path);
    // How many lines of each log the report shows.
    static constexpr int logLines = 15;
    // The last lines of a file, each indented, or why there are none.
    static std::string lastLines(const std::string& path, int count);

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestPartResult(const ::testing::TestPartResult& result) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

    // Waits, on the thread of its own that the binary starts when it loads, until the margin
    // before the limit (counted from the process's start), then reports and ends the process.
    static void watch(std::chrono::seconds limit, std::chrono::seconds margin);

private:
    // The report the watchdog prints when the time is up.
    static std::string report(std::chrono::seconds limit);
    static void endChildren();
};
