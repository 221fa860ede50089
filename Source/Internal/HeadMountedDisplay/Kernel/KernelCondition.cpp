/*
 * Each waiting thread sleeps on an event of its own, held in a record linked at the tail of a
 * queue; a notify takes the record at the head and sets its event. The caller's mutex is given up
 * once the record is queued and retaken after the record has moved to the free list. The
 * condition's own lock guards both lists and is not held while a thread sleeps.
 */
#include "HeadMountedDisplay/Kernel/KernelCondition.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/KernelMutex.h"
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

namespace CVR {

KernelCondition::KernelCondition() : lock(10000)
{
}

KernelCondition::~KernelCondition()
{
    // Records still queued belong to waiters that no longer exist once the condition goes.
    Waiter* lists[2] = {freeList, queueHead};
    for (Waiter* waiter : lists)
    {
        while (waiter)
        {
            Waiter* next = waiter->next;
            // The event was built by placement new in a block of its own, so it is destroyed by
            // hand before both blocks are freed.
            waiter->event->~Event();
            Allocator::current()->free(waiter->event);
            Allocator::current()->free(waiter);
            waiter = next;
        }
    }
}

// Called with the lock held after a time-out. A notify may have taken the record off the queue
// just before the lock was gained, so it is searched for first: unlinking a record whose links are
// both null would set queueHead and queueTail to null and lose the other waiters.
void KernelCondition::unlinkIfQueued(Waiter* waiter)
{
    bool queued = false;
    for (Waiter* each = queueHead; each; each = each->next)
    {
        if (each == waiter)
        {
            queued = true;
            break;
        }
    }
    if (!queued)
        return;
    if (waiter->previous)
        waiter->previous->next = waiter->next;
    else
        queueHead = waiter->next;
    if (waiter->next)
        waiter->next->previous = waiter->previous;
    else
        queueTail = waiter->previous;
    waiter->next = waiter->previous = nullptr;
}

bool KernelCondition::wait(KernelMutex* mutex, int milliseconds)
{
    const int levels = mutex ? mutex->lockCount() : 0;
    if (levels == 0)
        return false;

    Waiter* waiter = nullptr;
    {
        Lock::Locker hold(&lock);
        if (freeList)
        {
            waiter = freeList;
            freeList = waiter->next;
        }
        else
        {
            waiter = static_cast<Waiter*>(Allocator::current()->allocate(sizeof(Waiter)));
            void* eventBlock = Allocator::current()->allocate(sizeof(PosixPlatform::Event));
            waiter->event = new (eventBlock) PosixPlatform::Event();
        }
        waiter->next = nullptr;
        waiter->previous = queueTail;
        if (queueTail)
            queueTail->next = waiter;
        else
            queueHead = waiter;
        queueTail = waiter;
    }

    // Queued before the mutex is given up, so a notify after that cannot be missed.
    const int releases = mutex->recursive ? levels : 1;
    // A recursive mutex held three deep is released three times here and taken three times below.
    for (int i = 0; i < releases; ++i)
        mutex->releaseOnce();

    bool woken = waiter->event->wait(milliseconds < 0 ? -1 : milliseconds);

    {
        Lock::Locker hold(&lock);
        if (!woken)
            unlinkIfQueued(waiter);
        // A notify can still set the event after the time-out; without the reset the record's next
        // user would wake at once.
        waiter->event->reset();
        waiter->previous = nullptr;
        waiter->next = freeList;
        freeList = waiter;
    }

    // Retaken outside the condition's lock: a thread that calls notify while it holds the mutex
    // needs that lock, and the two would deadlock.
    for (int i = 0; i < releases; ++i)
        mutex->acquireOnce();
    return woken;
}

void KernelCondition::notify()
{
    Lock::Locker hold(&lock);
    Waiter* waiter = queueHead;
    if (!waiter)
        return;
    queueHead = waiter->next;
    if (queueHead)
        queueHead->previous = nullptr;
    else
        queueTail = nullptr;
    waiter->next = waiter->previous = nullptr;
    // Set under the lock, which the waiter needs to recycle its record, so the record cannot be
    // reused before this call ends.
    waiter->event->set();
}

void KernelCondition::notifyAll()
{
    Lock::Locker hold(&lock);
    while (Waiter* waiter = queueHead)
    {
        queueHead = waiter->next;
        waiter->next = waiter->previous = nullptr;
        waiter->event->set();
    }
    queueTail = nullptr;
}

} // namespace CVR
