/*
 * Exercises the runtime's threads, condition variable, mutex and scope lock with real threads.
 * Thread bodies are held at a gate or queued on a condition, and the test lets them go step by
 * step, polling for each state before it relies on it. The fixture starts the runtime before each
 * threaded test and stops it afterwards. Gates, rooms and waiters live on the test's stack and are
 * reached through raw pointers, so a body has to be done with them before the test returns.
 */
#include "HeadMountedDisplay/Kernel/Thread.h"

#include "HeadMountedDisplay/Kernel/KernelCondition.h"
#include "HeadMountedDisplay/Kernel/KernelMutex.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/RunningThreadSet.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"

#include "Internal/HeadMountedDisplay/Kernel/RuntimeTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <vector>

namespace {

// A thread body that runs until the test lets it end.
struct Gate
{
    std::atomic<bool> open{false};
    // Raised on entry, before the gate is looked at, so a value of 0 shows that the body has not
    // begun.
    std::atomic<int> runs{0};
};

// Sleeps of a millisecond or more: a minute at least, for the waits and the gated threads.
constexpr int sleepLimit = 60000;

// Returns 7 so that a test can tell the exit code from a default. It gives up after twice as many
// sleeps as waitUntil allows, and then returns 7 as well.
int gatedBody(CVR::Thread*, void* user)
{
    Gate* gate = static_cast<Gate*>(user);
    gate->runs.fetch_add(1);
    // A test that failed before it opened the gate does not leave the thread behind for good.
    for (int slept = 0; !gate->open.load() && slept < 2 * sleepLimit; ++slept)
        CVR::Thread::sleep(1);
    return 7;
}

// Lives outside the thread objects because it is read after they are gone. Each test that uses it
// sets it to 0 first.
std::atomic<int> destroyedThreads{0};

// Counts its own destruction. A derived destructor's body runs before the base destructor, so the
// count rises while the base part still exists.
class CountedThread : public CVR::Thread
{
public:
    using CVR::Thread::Thread;
    ~CountedThread() override { destroyedThreads.fetch_add(1); }
};

// Polls the condition, testing it once before the first sleep. Running out of sleeps records a
// failure but does not end the test, so the lines after a call still run.
template <class Condition>
void waitUntil(Condition condition)
{
    for (int slept = 0; !condition(); ++slept)
    {
        if (slept >= sleepLimit)
        {
            ADD_FAILURE() << "the condition did not come within " << sleepLimit << " sleeps of 1 ms";
            return;
        }
        CVR::Thread::sleep(1);
    }
}

// A thread whose destructor, run by its last release after it left the running set, waits until
// system stop has begun and then takes a while longer.
std::atomic<bool> stopBegun{false};

// The count is raised last, after the wait and the 50 ms, so a stop that returned early would
// still find it at 0.
class SlowlyDestroyedThread : public CVR::Thread
{
public:
    using CVR::Thread::Thread;
    ~SlowlyDestroyedThread() override
    {
        waitUntil([] { return stopBegun.load(); });
        CVR::Thread::sleep(50);
        destroyedThreads.fetch_add(1);
    }
};

} // namespace

// Adds nothing to its base; it gives these tests a suite name of their own.
class RuntimeThreadTest : public RuntimeTest
{
};

TEST_F(RuntimeThreadTest, StartsOnceRunsJoinsAndStartsAgainAfterItFinished)
{
    Gate gate;
    CVR::Ptr<CVR::Thread> thread = CVR::Ptr<CVR::Thread>::adopt(new CVR::Thread(&gatedBody, &gate));
    // Not running is no state to start into; the refusal must leave the thread startable for the
    // next line.
    EXPECT_FALSE(thread->start(CVR::ThreadState_NotRunning));
    ASSERT_TRUE(thread->start());
    EXPECT_FALSE(thread->start()) << "already running";
    EXPECT_FALSE(thread->join(0)) << "join 0 answers at once";
    EXPECT_FALSE(thread->join(5)) << "still held at the gate";
    EXPECT_EQ(CVR::RunningThreadSet::count(), 1);
    gate.open = true;
    EXPECT_TRUE(thread->join(-1));
    EXPECT_EQ(thread->exitCode(), 7);
    EXPECT_TRUE(thread->isFinished());
    EXPECT_FALSE(thread->isRunning());
    EXPECT_NE(thread->threadId(), 0u);

    // The gate is still open, so the second run passes straight through and brings the number of
    // runs to 2.
    ASSERT_TRUE(thread->start()) << "a finished thread starts again";
    EXPECT_TRUE(thread->join(-1));
    EXPECT_EQ(gate.runs.load(), 2);
    // Polled instead of compared at once: a successful join is not taken as proof that the thread
    // has already left the set.
    waitUntil([] { return CVR::RunningThreadSet::count() == 0; });
}

TEST_F(RuntimeThreadTest, AThreadWhoseOwnerLetGoDeletesItselfAfterLeavingTheRunningSet)
{
    destroyedThreads = 0;
    Gate gate;
    // Held by a raw pointer because the test gives up the creator's reference itself, while the
    // thread is still running.
    CountedThread* thread = new CountedThread(&gatedBody, &gate);
    ASSERT_TRUE(thread->start());
    thread->release(); // only the thread's own reference is left
    gate.open = true;
    waitUntil([] { return destroyedThreads.load() == 1; });
    // Needs no waiting: a thread leaves the set before its last release, so once the destructor
    // has counted, the set must already be empty.
    EXPECT_EQ(CVR::RunningThreadSet::count(), 0);
}

TEST_F(RuntimeThreadTest, SystemStopWaitsForAThreadStillDeletingItselfBeforeTheAllocatorGoes)
{
    destroyedThreads = 0;
    // Cleared before the thread exists; a value left at true would let the destructor through
    // before the stop.
    stopBegun = false;
    Gate gate;
    SlowlyDestroyedThread* thread = new SlowlyDestroyedThread(&gatedBody, &gate);
    ASSERT_TRUE(thread->start());
    thread->release(); // only the thread's own reference is left
    gate.open = true;
    // From here the thread is out of the set but its destructor is still held back, so an empty
    // set alone does not tell the stop that it may go on.
    waitUntil([] { return CVR::RunningThreadSet::count() == 0; });
    // Has to come before the stop: the stop waits for the destructor and the destructor waits for
    // this flag.
    stopBegun = true;
    CVR::RuntimeSystem::stop();
    EXPECT_EQ(destroyedThreads.load(), 1);
}

TEST_F(RuntimeThreadTest, AThreadStartedSuspendedRunsOnlyWhenResumed)
{
    Gate gate;
    // Opened beforehand, so that only the suspension can keep the body from finishing.
    gate.open = true;
    CVR::Ptr<CVR::Thread> thread = CVR::Ptr<CVR::Thread>::adopt(new CVR::Thread(&gatedBody, &gate));
    ASSERT_TRUE(thread->start(CVR::ThreadState_Suspended));
    waitUntil([&] { return thread->isSuspended(); });
    EXPECT_EQ(gate.runs.load(), 0);
    EXPECT_FALSE(thread->start()) << "a suspended thread is started";
    EXPECT_TRUE(thread->resume());
    EXPECT_TRUE(thread->join(-1));
    EXPECT_EQ(gate.runs.load(), 1);
}

TEST_F(RuntimeThreadTest, ExitEndsTheThreadWithItsCode)
{
    CVR::Ptr<CVR::Thread> thread = CVR::Ptr<CVR::Thread>::adopt(new CVR::Thread(
        [](CVR::Thread* self, void*) -> int {
            self->setName("ExitTest");
            // Ends the thread from inside its body; the code 42 differs from the body's own 0,
            // which shows where the exit code came from.
            self->exit(42);
            return 0; // not reached
        },
        nullptr));
    ASSERT_TRUE(thread->start());
    EXPECT_TRUE(thread->join(-1));
    EXPECT_EQ(thread->exitCode(), 42);
}

TEST(ThreadPriority, MapsToTheSystemLevels)
{
    const int expected[] = {15, 2, 1, 0, -1, -2, -15};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(CVR::Thread::osPriority(static_cast<CVR::ThreadPriority>(i)), expected[i]);
    // 9 lies past the seven levels and falls back to 0, the same answer as for index 3.
    EXPECT_EQ(CVR::Thread::osPriority(static_cast<CVR::ThreadPriority>(9)), 0);
}

TEST(KernelCondition, WaitWithoutHoldingTheMutexFailsAtOnce)
{
    CVR::KernelMutex mutex(true);
    CVR::KernelCondition condition;
    // Without a time limit, a wait that was not refused would hang the test here.
    EXPECT_FALSE(condition.wait(&mutex, -1));
}

TEST(KernelCondition, TimeOutReturnsFalseAndRestoresTheRecursionDepth)
{
    for (bool recursive : {true, false})
    {
        CVR::KernelMutex mutex(recursive);
        CVR::KernelCondition condition;
        // Three levels show that the wait gives up and restores all of them; the non-recursive
        // mutex is taken only once.
        const int depth = recursive ? 3 : 1;
        for (int i = 0; i < depth; ++i)
            mutex.lock();
        // Were this notification remembered, the wait below would return true at once instead of
        // timing out.
        condition.notify(); // nobody waits: lost
        const uint64_t before = CVR::RuntimeTimer::nanoseconds();
        EXPECT_FALSE(condition.wait(&mutex, 10));
        EXPECT_GE(CVR::RuntimeTimer::nanoseconds() - before, 10000000u) << "waited its time";
        EXPECT_EQ(mutex.lockCount(), depth);
        for (int i = 0; i < depth; ++i)
            mutex.unlock();
        EXPECT_EQ(mutex.lockCount(), 0);
    }
}

namespace {

// Three waiters that note when they began waiting and when they woke, under the mutex.
struct WaitRoom
{
    CVR::KernelMutex mutex{true};
    CVR::KernelCondition condition;
    std::vector<int> began;  // guarded by mutex
    std::vector<int> woken;  // guarded by mutex
};

struct Waiter
{
    WaitRoom* room;
    int number;
};

int waiterBody(CVR::Thread*, void* user)
{
    Waiter* waiter = static_cast<Waiter*>(user);
    WaitRoom* room = waiter->room;
    room->mutex.lock();
    room->mutex.lock(); // two levels: the wait gives both up and takes both back
    // Noted under the mutex, which the wait gives up only after queuing this thread. Whoever reads
    // the number under the mutex therefore knows that a notification will reach this waiter.
    room->began.push_back(waiter->number);
    const bool woken = room->condition.wait(&room->mutex, -1);
    // A wake with the wrong depth is left out of the list, so it shows up as a missing number.
    if (woken && room->mutex.lockCount() == 2)
        room->woken.push_back(waiter->number);
    room->mutex.unlock();
    room->mutex.unlock();
    return 0;
}

// The list must be one of the room's own, since only the room's mutex is taken for the read.
int countUnder(WaitRoom& room, const std::vector<int>& list)
{
    room.mutex.lock();
    const int n = static_cast<int>(list.size());
    room.mutex.unlock();
    return n;
}

} // namespace

TEST_F(RuntimeThreadTest, NotifyWakesWaitersInTheOrderTheyBeganWaiting)
{
    WaitRoom room;
    Waiter waiters[3] = {{&room, 0}, {&room, 1}, {&room, 2}};
    std::vector<CVR::Ptr<CVR::Thread>> threads;
    for (int i = 0; i < 3; ++i)
    {
        threads.push_back(CVR::Ptr<CVR::Thread>::adopt(new CVR::Thread(&waiterBody, &waiters[i])));
        ASSERT_TRUE(threads.back()->start());
        // A waiter is queued before it gives the mutex up: one at a time keeps the order known.
        waitUntil([&] { return countUnder(room, room.began) == i + 1; });
    }
    for (int i = 0; i < 3; ++i)
    {
        room.mutex.lock();
        room.condition.notify();
        room.mutex.unlock();
        // Each waiter has noted its wake before the next is notified; otherwise the order in the
        // list would depend on which thread got the mutex first.
        waitUntil([&] { return countUnder(room, room.woken) == i + 1; });
    }
    EXPECT_EQ(room.woken, room.began);
    for (auto& thread : threads)
        EXPECT_TRUE(thread->join(-1));
}

TEST_F(RuntimeThreadTest, NotifyAllWakesEveryWaiter)
{
    WaitRoom room;
    Waiter waiters[3] = {{&room, 0}, {&room, 1}, {&room, 2}};
    std::vector<CVR::Ptr<CVR::Thread>> threads;
    for (int i = 0; i < 3; ++i)
    {
        threads.push_back(CVR::Ptr<CVR::Thread>::adopt(new CVR::Thread(&waiterBody, &waiters[i])));
        ASSERT_TRUE(threads.back()->start());
    }
    // All three must be queued first: a waiter arriving after notifyAll would miss it, and its
    // join without a limit would never return.
    waitUntil([&] { return countUnder(room, room.began) == 3; });
    room.mutex.lock();
    room.condition.notifyAll();
    room.mutex.unlock();
    for (auto& thread : threads)
        EXPECT_TRUE(thread->join(-1));
    // Read without the mutex, as the joined threads can no longer write to it.
    EXPECT_EQ(room.woken.size(), 3u);
}

TEST(RuntimeLock, IsRecursiveAndGuardsAScope)
{
    CVR::Lock lock;
    {
        CVR::Lock::Locker outer(&lock);
        // The same thread enters a second time; a lock that was not recursive would block here.
        CVR::Lock::Locker inner(&lock);
    }
    lock.enter();
    lock.leave();
}
