/*
 * Runs runtime threads as detached pthreads and tracks them in one process-wide set. start takes a
 * self reference and enters the set, threadEntry applies affinity and priority, waits at the
 * resume gate if asked, and calls run; finishAndLeave then publishes the result and leaves the
 * set. Joins wait on an event of the thread object, while finishAll waits on the set's condition
 * and deletes the set.
 */
#include "HeadMountedDisplay/Kernel/Thread.h"

#include "HeadMountedDisplay/Kernel/ChainedHash.h"
#include "HeadMountedDisplay/Kernel/KernelCondition.h"
#include "HeadMountedDisplay/Kernel/KernelMutex.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/RunningThreadSet.h"

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

namespace CVR {

namespace {

// mutex guards the table and the leaving count; setCreationLock guards only the pointer to this
// object.
struct ThreadSetData : public NewOverrideBase
{
    ChainedHash<Thread*, bool, PointerHash> threads;
    KernelMutex mutex{true};
    KernelCondition emptied;
    int leaving = 0; // threads between leaving the set and the end of their last release
    uint32_t creatorId = PosixPlatform::currentThreadId();
};

Lock setCreationLock(10000);
ThreadSetData* threadSet = nullptr; // created and deleted under setCreationLock

ThreadSetData* existingThreadSet()
{
    Lock::Locker hold(&setCreationLock);
    return threadSet;
}

} // namespace

void RunningThreadSet::add(Thread* thread)
{
    ThreadSetData* set = nullptr;
    {
        Lock::Locker hold(&setCreationLock);
        if (!threadSet)
            threadSet = new ThreadSetData();
        set = threadSet;
    }
    set->mutex.lock();
    set->threads.add(thread, true);
    set->mutex.unlock();
}

void RunningThreadSet::remove(Thread* thread)
{
    ThreadSetData* set = existingThreadSet();
    if (!set)
        return;
    set->mutex.lock();
    set->threads.remove(thread);
    if (set->threads.isEmpty() && set->leaving == 0)
        set->emptied.notify();
    set->mutex.unlock();
}

void RunningThreadSet::leave(Thread* thread)
{
    ThreadSetData* set = existingThreadSet();
    if (!set)
    {
        thread->release();
        return;
    }
    set->mutex.lock();
    set->threads.remove(thread);
    // Raised under the same lock as the removal, so finishAll cannot see an empty table while a
    // release is pending. For the last thread the table is empty with leaving at 1, and the wait
    // goes on until the count is back at 0.
    ++set->leaving;
    set->mutex.unlock();
    // Runs without the mutex, so a slow destructor does not hold up other threads that start or
    // leave.
    thread->release();
    set->mutex.lock();
    if (--set->leaving == 0 && set->threads.isEmpty())
        set->emptied.notify();
    set->mutex.unlock();
}

void RunningThreadSet::finishAll()
{
    ThreadSetData* set = existingThreadSet();
    if (!set)
        return;
    set->mutex.lock();
    // Both conditions are checked again after each wake, since another thread may have been added
    // meanwhile.
    while (!set->threads.isEmpty() || set->leaving > 0)
        set->emptied.wait(&set->mutex, -1);
    set->mutex.unlock();
    Lock::Locker hold(&setCreationLock);
    threadSet = nullptr;
    delete set;
}

int RunningThreadSet::count()
{
    // Held for the whole count, because finishAll deletes the set under this lock.
    Lock::Locker hold(&setCreationLock);
    if (!threadSet)
        return 0;
    threadSet->mutex.lock();
    const int n = threadSet->threads.count();
    threadSet->mutex.unlock();
    return n;
}

Thread::Thread(uint32_t stackSize, int32_t affinityMask) : stackSize(stackSize), affinityMask(affinityMask)
{
}

Thread::Thread(Callback callback, void* userValue, uint32_t stackSize, int32_t affinityMask)
    : callback(callback), userValue(userValue), stackSize(stackSize), affinityMask(affinityMask)
{
}

Thread::~Thread()
{
}

int Thread::run()
{
    return callback ? callback(this, userValue) : 0;
}

int Thread::osPriority(ThreadPriority priority)
{
    switch (priority)
    {
    case ThreadPriority_Critical:
        return 15;
    case ThreadPriority_Highest:
        return 2;
    case ThreadPriority_AboveNormal:
        return 1;
    case ThreadPriority_Normal:
        return 0;
    case ThreadPriority_BelowNormal:
        return -1;
    case ThreadPriority_Lowest:
        return -2;
    case ThreadPriority_Idle:
        return -15;
    }
    return 0;
}

bool Thread::start(ThreadState state)
{
    if (state == ThreadState_NotRunning)
        return false;
    // A finished thread passes this check and can be started again: the steps below wipe
    // Flag_Finished, the old result and both events.
    if (suspendCount.load() >= 1 || (flags.load() & Flag_Running))
        return false;

    addRef(); // the thread keeps itself alive while it runs
    // Both the reference and the entry come before pthread_create, because the new thread may run
    // to its end, and release itself, before that call returns.
    RunningThreadSet::add(this);
    result = 0;
    suspendCount.exchange(0);
    flags.exchange(Flag_Running | (state != ThreadState_Running ? Flag_StartSuspended : 0u));
    finishedEvent.reset();
    resumeGate.reset();
    id.store(0);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody calls pthread_join; join waits on finishedEvent instead, so the system can reclaim
    // the thread by itself.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize > 0)
        pthread_attr_setstacksize(&attributes, stackSize < 16384 ? 16384 : stackSize);
    pthread_t handle;
    const int created = pthread_create(&handle, &attributes, &Thread::threadEntry, this);
    pthread_attr_destroy(&attributes);
    if (created != 0)
    {
        // Undoes the steps above, leaving the object ready for another start.
        flags.exchange(0);
        RunningThreadSet::remove(this);
        release();
        return false;
    }
    return true;
}

void* Thread::threadEntry(void* argument)
{
    Thread* self = static_cast<Thread*>(argument);
    if (self->affinityMask != -1)
    {
        cpu_set_t cpus;
        CPU_ZERO(&cpus);
        // Bit n of the mask allows CPU n: 0x5 allows CPUs 0 and 2. CPUs from 32 up cannot be
        // named.
        for (int cpu = 0; cpu < 32; ++cpu)
        {
            if (static_cast<uint32_t>(self->affinityMask) & (1u << cpu))
                CPU_SET(cpu, &cpus);
        }
        pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);
    }
    // Raising the priority needs privileges the game does not have; lowering it works.
    const int mapped = osPriority(self->priority);
    // Nice values for the lower priorities: -1 becomes 2, -2 becomes 4, and -15 becomes 19, the
    // weakest. On Linux, id 0 here applies to the calling thread alone.
    if (mapped < 0)
        setpriority(PRIO_PROCESS, 0, mapped <= -15 ? 19 : -mapped * 2);
    self->id.store(PosixPlatform::currentThreadId());

    if (self->flags.load() & Flag_StartSuspended)
    {
        if (self->flags.load() & Flag_Running)
        {
            // isSuspended turns true only here, so resume also looks at Flag_StartSuspended to
            // catch a thread that has not come this far.
            self->suspendCount.fetch_add(1);
            self->resumeGate.wait(-1);
            self->suspendCount.exchange(0);
        }
        self->flags.fetch_and(~static_cast<uint32_t>(Flag_StartSuspended));
    }

    const int exitCode = self->run();
    self->finishAndLeave(exitCode);
    return nullptr;
}

// Marks the thread finished, then leaves the running set and lets the self reference go: the
// last release may delete the object, so nothing of it is touched after that.
void Thread::finishAndLeave(int exitCode)
{
    // The order matters to join: the result is stored before Flag_Finished, so whoever sees the
    // flag reads the final code, and the flag is set before the event, so a woken waiter finds it.
    result = exitCode;
    flags.fetch_and(~static_cast<uint32_t>(Flag_Running));
    flags.fetch_or(Flag_Finished);
    finishedEvent.set();
    RunningThreadSet::leave(this);
}

void Thread::exit(int exitCode)
{
    onExit();
    finishAndLeave(exitCode);
    // Control does not return to threadEntry, so the thread leaves the set once. The object may
    // already be deleted here, so no member is used.
    pthread_exit(nullptr);
}

void Thread::setName(const char* name)
{
    // The id stays 0 until threadEntry stores it, and calls from other threads do nothing.
    if (id.load() == 0 || !name)
        return;
    if (id.load() == PosixPlatform::currentThreadId())
        PosixPlatform::setCurrentThreadName(name);
}

bool Thread::resume()
{
    // The gate stays open once set, so a resume that comes before the new thread reached it
    // still releases it.
    if (!(flags.load() & Flag_StartSuspended) && suspendCount.load() == 0)
        return false;
    suspendCount.exchange(0);
    resumeGate.set();
    return true;
}

bool Thread::join(int milliseconds)
{
    if (milliseconds == 0)
        return isFinished();
    if (milliseconds < 0)
    {
        // Only the flag ends this wait; on a thread that was never started it blocks until one
        // start has run to its end.
        while (!isFinished())
            finishedEvent.wait(-1);
        return true;
    }
    finishedEvent.wait(milliseconds);
    return isFinished();
}

bool Thread::sleep(unsigned milliseconds)
{
    timespec duration{};
    duration.tv_sec = milliseconds / 1000;
    duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // A signal can cut nanosleep short; it then writes the remaining time back into duration and
    // the loop sleeps on. 1500 ms begins as 1 s and 500000000 ns.
    while (nanosleep(&duration, &duration) != 0)
    {
    }
    return true;
}

} // namespace CVR
