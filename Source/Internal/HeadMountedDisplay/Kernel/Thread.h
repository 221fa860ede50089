#pragma once
// A runtime thread on pthreads. A started thread holds a reference to itself until its body has
// returned, and is entered in the running-thread set so that system stop can wait for it.

#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"

#include <pthread.h>
#include <stdint.h>
#include <atomic>

namespace CVR {

enum ThreadState
{
    ThreadState_NotRunning = 0,
    ThreadState_Running = 1,
    ThreadState_Suspended = 2
};

enum ThreadPriority
{
    ThreadPriority_Critical = 0,
    ThreadPriority_Highest = 1,
    ThreadPriority_AboveNormal = 2,
    ThreadPriority_Normal = 3,
    ThreadPriority_BelowNormal = 4,
    ThreadPriority_Lowest = 5,
    ThreadPriority_Idle = 6
};

class Thread : public RefCountBase<Thread>
{
public:
    typedef int (*Callback)(Thread* thread, void* userValue);

    enum Flags : uint32_t
    {
        Flag_Running = 0x1,
        Flag_Finished = 0x2,
        Flag_StartSuspended = 0x8
    };

    // stackSize 0: the system's default; affinityMask -1: no affinity.
    explicit Thread(uint32_t stackSize = 0, int32_t affinityMask = -1);
    Thread(Callback callback, void* userValue, uint32_t stackSize = 0, int32_t affinityMask = -1);
    ~Thread() override;

    virtual int run();
    virtual void onExit() {}
    // Starts the OS thread; false for state 0, for a thread already started, or when the system
    // cannot create it. State 2 starts it suspended until resume.
    virtual bool start(ThreadState state = ThreadState_Running);
    // Ends the calling thread (which must be this thread) with the exit code; does not return.
    [[noreturn]] virtual void exit(int exitCode);
    // Names the OS thread for debuggers and the process list; called on the thread itself (from
    // run), as the system names only a running thread it can reach.
    virtual void setName(const char* name);

    // Releases a thread started suspended. False when it is not suspended.
    bool resume();
    // ms 0: whether it finished, at once; ms < 0: waits until it finished; else waits up to ms.
    bool join(int milliseconds = -1);
    static bool sleep(unsigned milliseconds);

    bool isRunning() const { return (flags.load() & Flag_Running) != 0; }
    bool isFinished() const { return (flags.load() & Flag_Finished) != 0; }
    bool isSuspended() const { return suspendCount.load() > 0; }
    uint32_t threadId() const { return id.load(); }
    int exitCode() const { return result; }
    void setPriority(ThreadPriority newPriority) { priority = newPriority; }
    void setUserValue(void* value) { userValue = value; }
    void setCallback(Callback newCallback) { callback = newCallback; }

    // The OS priority a runtime priority maps to (time critical 15 .. idle -15).
    static int osPriority(ThreadPriority priority);

private:
    static void* threadEntry(void* self);
    void finishAndLeave(int exitCode);

    Callback callback = nullptr;
    void* userValue = nullptr;
    std::atomic<uint32_t> flags{0};
    std::atomic<int32_t> suspendCount{0};
    uint32_t stackSize;
    int32_t affinityMask;
    ThreadPriority priority = ThreadPriority_Normal;
    std::atomic<uint32_t> id{0};
    int result = 0;
    // Set when the body has returned; joins wait on it.
    PosixPlatform::Event finishedEvent;
    // A thread started suspended waits on this gate before it runs.
    PosixPlatform::Event resumeGate;
};

} // namespace CVR
