#pragma once
// A wait condition that wakes its waiters first in, first out: each waiter waits on an event of its
// own, queued in the order the waits began. A notify with nobody waiting is lost.

#include "HeadMountedDisplay/Kernel/Lock.h"

namespace CVR {

class KernelMutex;
namespace PosixPlatform { class Event; }

class KernelCondition
{
public:
    KernelCondition();
    ~KernelCondition();
    KernelCondition(const KernelCondition&) = delete;
    KernelCondition& operator=(const KernelCondition&) = delete;

    // Gives the mutex up (all levels), waits for a notify or the time-out (milliseconds < 0: none)
    // and takes the mutex back as deep as before. False on time-out, and at once when the caller
    // does not hold the mutex.
    bool wait(KernelMutex* mutex, int milliseconds = -1);
    void notify();
    void notifyAll();

private:
    struct Waiter
    {
        PosixPlatform::Event* event;
        Waiter* next;
        Waiter* previous;
    };

    void unlinkIfQueued(Waiter* waiter);

    Lock lock;                    // guards the lists below
    Waiter* freeList = nullptr;   // records kept for reuse
    Waiter* queueHead = nullptr;  // waiting records, oldest first
    Waiter* queueTail = nullptr;
};

} // namespace CVR
