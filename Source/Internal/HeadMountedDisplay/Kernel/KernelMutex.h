#pragma once
// A mutex that a wait condition can give up and take back: recursive ones count the owner's
// levels, non-recursive ones behave as a semaphore of one (any thread may release them).

#include <semaphore.h>
#include <pthread.h>
#include <atomic>

namespace CVR {

class KernelCondition;

class KernelMutex
{
public:
    explicit KernelMutex(bool recursive = true);
    ~KernelMutex();
    KernelMutex(const KernelMutex&) = delete;
    KernelMutex& operator=(const KernelMutex&) = delete;

    void lock();
    void unlock();
    // Acquisitions not yet released (all levels of a recursive owner).
    int lockCount() const { return count.load(); }

private:
    friend class KernelCondition;
    void releaseOnce();
    void acquireOnce();

    bool recursive;
    pthread_mutex_t recursiveMutex; // used when recursive
    sem_t semaphore;                // used when not recursive
    std::atomic<int> count{0};      // incremented after each acquisition, decremented before release
};

} // namespace CVR
