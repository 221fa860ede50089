/*
 * Tries a recursive pthread mutex up to spinCount times before blocking on it, which spares short
 * waits a sleep in the kernel.
 */
#include "HeadMountedDisplay/Kernel/Lock.h"

#include <sched.h>

namespace CVR {

Lock::Lock(unsigned spinCount) : spinCount(spinCount)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Lock::~Lock()
{
    pthread_mutex_destroy(&mutex);
}

void Lock::enter()
{
    for (unsigned spin = 0; spin < spinCount; ++spin)
    {
        if (pthread_mutex_trylock(&mutex) == 0)
            return;
        // Every 64th failed try yields the processor: 10000 spins yield 156 times.
        if ((spin & 63) == 63)
            sched_yield();
    }
    pthread_mutex_lock(&mutex);
}

void Lock::leave()
{
    pthread_mutex_unlock(&mutex);
}

} // namespace CVR
