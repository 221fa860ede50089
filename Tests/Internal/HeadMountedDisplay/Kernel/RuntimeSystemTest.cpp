/*
 * Checks how the runtime starts and stops, how its timer joins two clocks, and how a message
 * dialog is laid out. The start and stop tests share one process-wide runtime, so each one stops
 * it before it returns. The stop-order test uses two small singletons and a worker thread that
 * write to file-scope state, and the order of the entries left there is the result. The display
 * test swaps in fake hooks and puts the default ones back. The timer blend and the dialog layout
 * are tested on fixed inputs, with no runtime started.
 */
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/MessageDialog.h"
#include "HeadMountedDisplay/Kernel/RunningThreadSet.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"
#include "HeadMountedDisplay/Kernel/SystemSingleton.h"
#include "HeadMountedDisplay/Kernel/Thread.h"

#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <vector>

namespace {

// Only the stop hooks write here. The worker thread touches just the two atomics below, so the
// list needs no lock.
std::vector<std::string> stopEvents;
std::atomic<bool> workerMayEnd{false};
std::atomic<bool> workerEnded{false};

// A singleton with a worker thread, like the service client: its threads-stop hook only signals
// the worker, and its system-stop hook must come after the worker has ended.
class WorkerSingleton : public CVR::SystemSingletonBase<WorkerSingleton>, public CVR::NewOverrideBase
{
public:
    // Registration in the constructor makes the order of first use the order that stop() reverses.
    WorkerSingleton() { registerForStop(); }
    void onThreadsStop() override
    {
        stopEvents.push_back("worker threads");
        workerMayEnd.store(true);
    }
    void onSystemStop() override
    {
        // The flag is read at the moment of the call, so the text records whether the thread had
        // already ended.
        stopEvents.push_back(workerEnded.load() ? "worker system after its thread" : "worker system too early");
        delete this;
    }
};

// Has no thread of its own. It is created before the worker's singleton, so its entry should come
// second in both phases of the stop.
class OtherSingleton : public CVR::SystemSingletonBase<OtherSingleton>, public CVR::NewOverrideBase
{
public:
    OtherSingleton() { registerForStop(); }
    void onThreadsStop() override { stopEvents.push_back("other threads"); }
    void onSystemStop() override
    {
        stopEvents.push_back("other system");
        delete this;
    }
};

int workerBody(CVR::Thread*, void*)
{
    // Two minutes at most: a test that failed before it let the worker end does not leave it.
    for (int slept = 0; !workerMayEnd.load() && slept < 120000; ++slept)
        CVR::Thread::sleep(1);
    // Set as the last act of the body, so a true value means the loop is over.
    workerEnded.store(true);
    return 0;
}

} // namespace

TEST(RuntimeSystem, SecondStartFailsAndStopWhileStoppedDoesNothing)
{
    CVR::RuntimeSystem::stop();
    EXPECT_FALSE(CVR::RuntimeSystem::isStarted());
    CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance());
    EXPECT_TRUE(CVR::RuntimeSystem::isStarted());
    EXPECT_FALSE(CVR::RuntimeSystem::isDisplayShimActive()) << "no display driver here";
    CVR::Log other;
    // False alone does not prove a refusal, since a start without a display also returns false.
    // The log check that follows shows that the local log was not installed.
    EXPECT_FALSE(CVR::RuntimeSystem::start(&other, CVR::DefaultAllocator::initializeInstance()));
    EXPECT_EQ(CVR::Log::installed(), CVR::Log::defaultLog()) << "the second start changed nothing";
    CVR::RuntimeSystem::stop();
    EXPECT_FALSE(CVR::RuntimeSystem::isStarted());
    EXPECT_EQ(CVR::Log::installed(), CVR::Log::defaultLog());
}

TEST(RuntimeSystem, StopSignalsNewestFirstJoinsThreadsThenDeletesSingletons)
{
    stopEvents.clear();
    workerMayEnd = false;
    workerEnded = false;
    CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance());
    // Created first on purpose: the expected order below depends on it.
    OtherSingleton* other = OtherSingleton::instance();
    EXPECT_EQ(OtherSingleton::instance(), other);
    WorkerSingleton::instance();
    CVR::Thread* worker = new CVR::Thread(&workerBody, nullptr);
    ASSERT_TRUE(worker->start());
    worker->release(); // the running thread keeps itself alive

    // The worker waits for workerMayEnd, which only the threads-stop hook sets. A stop that joined
    // threads before signalling would hang here until the worker's own limit ran out.
    CVR::RuntimeSystem::stop();
    const std::vector<std::string> expected = {"worker threads", "other threads", "worker system after its thread",
                                               "other system"};
    EXPECT_EQ(stopEvents, expected);
    EXPECT_EQ(OtherSingleton::existingInstance(), nullptr);
    EXPECT_EQ(WorkerSingleton::existingInstance(), nullptr);
    EXPECT_EQ(CVR::RunningThreadSet::count(), 0);
}

namespace {

int displayShutdowns = 0;

} // namespace

TEST(RuntimeSystem, StartReportsTheDisplayShimAndStopUndoesIt)
{
    CVR::RuntimeSystem::DisplayHooks hooks;
    hooks.checkDisplay = [] { return true; };
    hooks.shutdownDisplay = [] { ++displayShutdowns; };
    // Set before start(), because the result of start() depends on checkDisplay.
    CVR::RuntimeSystem::setDisplayHooks(hooks);
    displayShutdowns = 0;
    EXPECT_TRUE(CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance()));
    EXPECT_TRUE(CVR::RuntimeSystem::isDisplayShimActive());
    CVR::RuntimeSystem::stop();
    EXPECT_EQ(displayShutdowns, 1);
    CVR::RuntimeSystem::stop();
    EXPECT_EQ(displayShutdowns, 1) << "a stop while stopped does nothing";
    // Hooks outlast a stop, so the fake ones must be replaced or later tests would see a display.
    CVR::RuntimeSystem::setDisplayHooks(CVR::RuntimeSystem::DisplayHooks());
    EXPECT_FALSE(CVR::RuntimeSystem::start(CVR::Log::defaultLog(), CVR::DefaultAllocator::initializeInstance()));
    EXPECT_FALSE(CVR::RuntimeSystem::isDisplayShimActive());
    CVR::RuntimeSystem::stop();
}

TEST(RuntimeTimer, CountsForwardInNanosecondsAndSeconds)
{
    const uint64_t first = CVR::RuntimeTimer::nanoseconds();
    const double firstSeconds = CVR::RuntimeTimer::seconds();
    CVR::Thread::sleep(2);
    // Only a lower bound is checked, as a sleep may last longer than the 2 ms (2,000,000 ns) asked
    // for.
    EXPECT_GE(CVR::RuntimeTimer::nanoseconds(), first + 2000000u);
    EXPECT_GE(CVR::RuntimeTimer::seconds(), firstSeconds + 0.002);
}

// The calls on one Blend build on each other, so their order matters. The first sets an offset of
// 4,000,000,000 ns; the third then gives 1,005,000,000, which is cut to 1,002 ms + 2 ms =
// 1,004,000,000.
TEST(RuntimeTimer, BlendHoldsTheCounterNearTheMillisecondClockAndNeverGoesBack)
{
    CVR::RuntimeTimer::Blend blend;
    // The first reading sets the offset: time = the millisecond clock.
    EXPECT_EQ(blend.next(5000000000ull, 1000), 1000000000ull);
    // The counter 0.5 ms ahead: within the band, taken as it stands.
    EXPECT_EQ(blend.next(5001500000ull, 1001), 1001500000ull);
    // The counter runs 3 ms ahead of the millisecond clock: clamped to it + 2 ms.
    EXPECT_EQ(blend.next(5005000000ull, 1002), 1004000000ull);
    // A counter that steps back (another core's) is clamped to 1 ms behind the millisecond clock,
    // but the result never goes below the previous one.
    EXPECT_EQ(blend.next(5002500000ull, 1004), 1004000000ull);

    CVR::RuntimeTimer::Blend wrapping;
    // 0xFFFFFFFF ms is the last value before the 32-bit clock wraps. The next reading, 1, stands
    // for 4,294,967,297 ms, 2 ms later, which matches the counter's step of 2,000,000 ns.
    EXPECT_EQ(wrapping.next(1000000000000ull, 0xFFFFFFFFu), 4294967295000000ull);
    EXPECT_EQ(wrapping.next(1000002000000ull, 1), 4294967297000000ull) << "the millisecond clock wrapped";
}

TEST(MessageDialog, HeightFollowsTheLineCountAndTheCaptionIsCut)
{
    std::string thirty;
    for (int i = 0; i < 30; ++i)
        thirty += "line\n";
    EXPECT_EQ(CVR::messageDialogLayout("t", "one line").height, 200);
    // Bare newlines count as lines: 25 still fit the height of 200, while 30 give 300 and 101 give
    // 400.
    EXPECT_EQ(CVR::messageDialogLayout("t", std::string(25, '\n').c_str()).height, 200);
    EXPECT_EQ(CVR::messageDialogLayout("t", thirty.c_str()).height, 300);
    EXPECT_EQ(CVR::messageDialogLayout("t", std::string(101, '\n').c_str()).height, 400);
    const std::string longTitle(200, 'T');
    EXPECT_EQ(std::string(CVR::messageDialogLayout(longTitle.c_str(), "").caption), longTitle.substr(0, 128));
}
