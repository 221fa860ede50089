/*
 * The constructor picks a recursive pthread mutex or a semaphore that starts at one, and each
 * later call follows that choice. lock and unlock use the same single-level steps as
 * KernelCondition, so count stays right across a wait.
 */
#include "HeadMountedDisplay/Kernel/KernelMutex.h"

#include <errno.h>

namespace CVR {

KernelMutex::KernelMutex(bool recursive) : recursive(recursive)
{
    if (recursive)
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&recursiveMutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    else
    {
        sem_init(&semaphore, 0, 1);
    }
}

KernelMutex::~KernelMutex()
{
    if (recursive)
        pthread_mutex_destroy(&recursiveMutex);
    else
        sem_destroy(&semaphore);
}

void KernelMutex::acquireOnce()
{
    if (recursive)
    {
        pthread_mutex_lock(&recursiveMutex);
    }
    else
    {
        // A signal can interrupt sem_wait before the semaphore is taken, so the wait starts again.
        while (sem_wait(&semaphore) != 0 && errno == EINTR)
        {
        }
    }
    count.fetch_add(1);
}

void KernelMutex::releaseOnce()
{
    // Lowered while still held; afterwards, the next owner could briefly read 2.
    count.fetch_sub(1);
    if (recursive)
        pthread_mutex_unlock(&recursiveMutex);
    else
        sem_post(&semaphore);
}

void KernelMutex::lock()
{
    acquireOnce();
}

void KernelMutex::unlock()
{
    releaseOnce();
}

} // namespace CVR
