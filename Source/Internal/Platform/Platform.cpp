#include "Platform/Platform.h"
#include "Platform/ProcessSignals.h"

#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>

namespace Platform
{
namespace
{
std::mutex hooksMutex;  // guards the two hooks below
std::function<int64_t()> counterSource;
std::function<void(const std::string&, const std::string&)> messageBoxListener;
std::atomic<bool> debugOutputEnabled{false};
// Set by the stop-signal handler; lock-free, so the handler may write it.
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler writes this flag");

void onStopSignal(int signalNumber)
{
    if (stopRequested.exchange(true))
    {
        // Asked twice: the game did not end in time, so the signal takes its default course.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
    }
}

std::mutex priorityMutex; // guards the two below
std::string priorityRefusal;
bool priorityRefusalTaken = false;

// How many nice steps the logic thread asks for above the normal priority.
constexpr int priorityRaise = 5;

void notePriorityRefusal(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(priorityMutex);
    if (priorityRefusal.empty() && !priorityRefusalTaken)
        priorityRefusal = reason;
}

constexpr uint64_t shortSliceNanoseconds = 100000;

// The calling thread's id and nice value (Linux keeps the nice value per thread); false, with errno
// set, when the value cannot be read.
bool readOwnNice(id_t& thread, int& nice)
{
    thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    nice = getpriority(PRIO_PROCESS, thread);
    return !(nice == -1 && errno != 0);
}

// Sets the calling thread's time slice under the normal policy (0: the system's default), keeping
// its nice value. Threads started later inherit it.
bool requestTimeSlice(uint64_t nanoseconds)
{
    // sched_setattr has no C library wrapper here; this is its attribute record (the first
    // version's fields, which every kernel with the call reads).
    struct SchedulingAttributes
    {
        uint32_t size;
        uint32_t policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime; // for the normal policy: the wanted slice
        uint64_t deadline;
        uint64_t period;
    };
    id_t thread = 0;
    int nice = 0;
    if (!readOwnNice(thread, nice))
        return false;
    if (sched_getscheduler(0) != SCHED_OTHER)
        return false; // another policy has slices of its own; it is left as it is
    SchedulingAttributes attributes{};
    attributes.size = sizeof(attributes);
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice; // the call sets the nice value too: the current one is kept
    attributes.runtime = nanoseconds;
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}
}

int64_t queryPerformanceCounter()
{
    {
        std::lock_guard<std::mutex> lock(hooksMutex);
        if (counterSource)
            return counterSource();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t queryPerformanceFrequency()
{
    return 1000000000LL;
}

void setPerformanceCounterSource(std::function<int64_t()> source)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    counterSource = std::move(source);
}

void showMessageBox(const std::string& text, const std::string& caption)
{
    std::cerr << caption << ": " << text << std::endl;
    std::function<void(const std::string&, const std::string&)> listener;
    {
        std::lock_guard<std::mutex> lock(hooksMutex);
        listener = messageBoxListener;
    }
    if (listener)
        listener(caption, text);
}

void setMessageBoxListener(std::function<void(const std::string&, const std::string&)> listener)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    messageBoxListener = std::move(listener);
}

void outputDebugString(const std::string& text)
{
    if (debugOutputEnabled.load())
        std::cerr << text;
}

void setDebugOutputEnabled(bool enabled)
{
    debugOutputEnabled.store(enabled);
}

bool raiseThreadPriority()
{
    // Under the normal (time-sharing) policy the priority is the nice value, which Linux keeps
    // per thread: set it on this thread's id. Without privileges a thread may go down to
    // 20 - RLIMIT_NICE only; the game takes what it may.
    id_t thread = 0;
    int current = 0;
    if (!readOwnNice(thread, current))
    {
        notePriorityRefusal(std::string("Thread priority could not be read: ") + std::strerror(errno));
        return false;
    }
    const int wanted = std::max(current - priorityRaise, -20);
    if (setpriority(PRIO_PROCESS, thread, wanted) == 0)
        return true;
    int refusal = errno;
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    {
        const int allowed = std::max(wanted, 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40)));
        if (allowed < current)
        {
            if (setpriority(PRIO_PROCESS, thread, allowed) == 0)
                return true;
            refusal = errno;
        }
    }
    notePriorityRefusal("The system refuses a higher thread priority (nice " + std::to_string(current) + ": " +
                        std::strerror(refusal) + "); the game runs at normal priority");
    return false;
}

bool askShortTimeSlices()
{
    return requestTimeSlice(shortSliceNanoseconds);
}

bool lowerThreadPriority()
{
    // A thread that gives way takes the default slices again, whatever its starter asked for.
    requestTimeSlice(0);
    id_t thread = 0;
    int current = 0;
    if (!readOwnNice(thread, current))
        return false;
    return current >= 19 || setpriority(PRIO_PROCESS, thread, current + 1) == 0;
}

std::string takePriorityRefusal()
{
    std::lock_guard<std::mutex> lock(priorityMutex);
    if (priorityRefusal.empty())
        return {};
    priorityRefusalTaken = true;
    std::string reason;
    reason.swap(priorityRefusal);
    return reason;
}
}

bool Platform::releaseFreeHeapMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}

namespace
{
// Taken while the program's own code is first initialised (first among its static objects),
// its libraries loaded. The system's record of the process's start is not the program's: a
// process keeps it through an exec, so a script that builds the game and then becomes it would
// count the build too.
__attribute__((init_priority(101))) const std::chrono::steady_clock::time_point programStart =
    std::chrono::steady_clock::now();
}

double Platform::secondsSinceProgramStart()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count();
}

void Platform::installStopSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the render thread and the libraries are not ready for EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool Platform::isStopRequested()
{
    return stopRequested.load();
}

void Platform::clearStopRequest()
{
    stopRequested.store(false);
}
