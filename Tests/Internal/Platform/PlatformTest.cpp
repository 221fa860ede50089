#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
int niceOf(pid_t thread)
{
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

pid_t currentThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The process's resident anonymous memory in kB ("RssAnon" of /proc/self/status), -1 if unknown.
long residentAnonymousKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        long kb = 0;
        if (key == "RssAnon:" && status >> kb)
            return kb;
    }
    return -1;
}

// Takes the right to raise priorities from the calling thread (capabilities are per thread).
void dropNiceCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
    data[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
    ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
}
}

// Without the right to raise priorities (no capability, a nice limit of 0) the call says so,
// changes nothing and keeps one reason for the log, handed out once.
TEST(Platform, ARefusedPriorityRaiseChangesNothingAndIsReportedOnce)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NICE, &none), 0);
    bool raised = true;
    int before = 0, after = 0;
    std::thread([&] {
        dropNiceCapability();
        before = niceOf(currentThread());
        raised = Platform::raiseThreadPriority();
        after = niceOf(currentThread());
    }).join();
    setrlimit(RLIMIT_NICE, &saved);
    EXPECT_FALSE(raised);
    EXPECT_EQ(after, before);
    EXPECT_NE(Platform::takePriorityRefusal().find("higher thread priority"), std::string::npos);
    EXPECT_EQ(Platform::takePriorityRefusal(), "");
}

// The raise acts on the calling thread alone: the thread that asks gets a lower nice value
// (or the call reports a refusal), the other threads keep theirs.
TEST(Platform, RaisingThePriorityActsOnTheCallingThreadOnly)
{
    const pid_t mainThread = currentThread();
    const int mainBefore = niceOf(mainThread);
    bool raised = false;
    int before = 0, after = 0;
    std::thread([&] {
        before = niceOf(currentThread());
        raised = Platform::raiseThreadPriority();
        after = niceOf(currentThread());
    }).join();
    EXPECT_EQ(niceOf(mainThread), mainBefore);
    if (raised)
        EXPECT_LT(after, before);
    else
        EXPECT_EQ(after, before);
}

// A thread started by a raised thread inherits the raised priority; lowering puts it one step
// below its starter (the render thread beneath the logic thread), also without any privilege.
TEST(Platform, ALoweredThreadStandsOneStepBelowTheThreadThatStartedIt)
{
    int starter = 0, inherited = 0, lowered = 0;
    bool done = false;
    std::thread([&] {
        dropNiceCapability();
        Platform::raiseThreadPriority();
        starter = niceOf(currentThread());
        std::thread([&] {
            inherited = niceOf(currentThread());
            done = Platform::lowerThreadPriority();
            lowered = niceOf(currentThread());
        }).join();
    }).join();
    Platform::takePriorityRefusal();
    EXPECT_TRUE(done);
    EXPECT_EQ(inherited, starter);
    EXPECT_EQ(lowered, std::min(starter + 1, 19));
}

namespace
{
// The calling thread's time slice in nanoseconds as the scheduler reports it; -1 where it does not.
long long timeSliceOfThisThread()
{
    std::ifstream sched("/proc/thread-self/sched");
    std::string line;
    while (std::getline(sched, line))
        if (line.rfind("se.slice", 0) == 0)
            return std::atoll(line.substr(line.find(':') + 1).c_str());
    return -1;
}
}

// The short slices are the asking thread's alone and leave its nice value as it was; a thread it
// starts that gives way (lowerThreadPriority) runs with the default slices again.
TEST(Platform, ShortTimeSlicesAreTheAskingThreadsAndKeepItsPriority)
{
    const long long mainSlice = timeSliceOfThisThread();
    bool asked = false;
    int niceBefore = 0, niceAfter = 0;
    long long before = -1, after = -1, loweredSlice = -1;
    std::thread([&] {
        before = timeSliceOfThisThread();
        Platform::raiseThreadPriority();
        niceBefore = niceOf(currentThread());
        asked = Platform::askShortTimeSlices();
        niceAfter = niceOf(currentThread());
        after = timeSliceOfThisThread();
        std::thread([&] {
            Platform::lowerThreadPriority();
            loweredSlice = timeSliceOfThisThread();
        }).join();
    }).join();
    Platform::takePriorityRefusal();
    EXPECT_EQ(niceAfter, niceBefore);
    EXPECT_EQ(timeSliceOfThisThread(), mainSlice);
    // Kernels without requested slices accept the call and report none (or the default).
    if (!asked || before < 0 || after == before)
        GTEST_SKIP() << "this kernel does not take a requested time slice";
    EXPECT_EQ(after, 100000);
    EXPECT_EQ(loweredSlice, before);
}

TEST(Platform, CounterIsMonotonicAndCanBeReplaced)
{
    const int64_t first = Platform::queryPerformanceCounter();
    EXPECT_LE(first, Platform::queryPerformanceCounter());
    EXPECT_EQ(Platform::queryPerformanceFrequency(), 1000000000LL);

    Platform::setPerformanceCounterSource([] { return int64_t(42); });
    EXPECT_EQ(Platform::queryPerformanceCounter(), 42);
    Platform::setPerformanceCounterSource(nullptr);
    EXPECT_GE(Platform::queryPerformanceCounter(), first);
}

namespace
{
// Taken while the test program starts, before any test runs.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

// Set in the copy of this program that the next test starts: the file its time goes to.
const char* const programTimeFileVariable = "PLATFORM_TEST_PROGRAM_TIME_FILE";
}

// The time since the start counts from the program's own start, not from the first call; and
// a process that becomes the program by an exec (a script that builds the game, then execs it)
// does not count its time before the exec.
TEST(Platform, TheTimeSinceTheProgramStartedCountsFromItsOwnStart)
{
    if (const char* file = std::getenv(programTimeFileVariable))
    {
        // The copy started below: report and stop.
        std::ofstream(file) << Platform::secondsSinceProgramStart();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double sinceMain = std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
    const double first = Platform::secondsSinceProgramStart();
    EXPECT_GE(first, sinceMain);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(Platform::secondsSinceProgramStart(), first + 0.029);

    // A child waits a second, then becomes this program running this test alone.
    const std::string file = ::testing::TempDir() + "program-time-" + std::to_string(getpid());
    std::remove(file.c_str());
    const std::string variable = std::string(programTimeFileVariable) + "=" + file;
    const std::string filter = "--gtest_filter=Platform.TheTimeSinceTheProgramStartedCountsFromItsOwnStart";
    // Without the runner's own settings (a shard, an output file): the copy runs the one test.
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "GTEST_", 6) != 0)
            environment.push_back(*entry);
    environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
    const auto forked = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const timespec second = {1, 0};
        nanosleep(&second, nullptr);
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const double childLived = std::chrono::duration<double>(std::chrono::steady_clock::now() - forked).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    double reported = -1.0;
    std::ifstream(file) >> reported;
    std::remove(file.c_str());
    // Counted from the exec, which came a second or more after the fork.
    EXPECT_GE(reported, 0.0);
    EXPECT_LE(reported, childLived - 1.0);
}

TEST(Platform, MessageBoxReachesListenerWithoutBlocking)
{
    std::string seenCaption, seenText;
    Platform::setMessageBoxListener([&](const std::string& caption, const std::string& text) {
        seenCaption = caption;
        seenText = text;
    });
    Platform::showMessageBox("text", "caption");
    Platform::setMessageBoxListener(nullptr);
    EXPECT_EQ(seenCaption, "caption");
    EXPECT_EQ(seenText, "text");
}

// Memory freed below the heap's top stays resident after free(); the release hands it back.
TEST(Platform, FreedHeapMemoryIsHandedBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep a heap of their own";
#endif
    constexpr size_t blockSize = 4096; // far below the size the C library maps on its own
    constexpr size_t blockCount = 64 * 256; // 64 MB
    std::vector<char*> blocks(blockCount);
    for (char*& block : blocks)
    {
        block = static_cast<char*>(std::malloc(blockSize));
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, blockSize);
        asm volatile("" : : "g"(block) : "memory"); // the compiler may not drop the blocks
    }
    // A block above them all keeps the heap's top in use, so free() alone cannot shrink it.
    char* top = static_cast<char*>(std::malloc(blockSize));
    asm volatile("" : : "g"(top) : "memory");
    const long filled = residentAnonymousKb();
    for (char* block : blocks)
        std::free(block);
    const long before = residentAnonymousKb();
    ASSERT_GT(filled, 48 * 1024);
    ASSERT_GT(before, 48 * 1024) << "free() alone gave the memory back";
    EXPECT_TRUE(Platform::releaseFreeHeapMemory());
    const long after = residentAnonymousKb();
    std::free(top);
    EXPECT_GT(before - after, 32 * 1024) << before << " kB before, " << after << " kB after";
}
