#pragma once
// A recursive lock that spins a while before it blocks (the runtime's critical section).

#include <pthread.h>

namespace CVR {

class Lock
{
public:
    // Every runtime lock spins 10000 times before blocking.
    explicit Lock(unsigned spinCount = 10000);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void enter();
    void leave();

    // Holds the lock for its scope.
    class Locker
    {
    public:
        explicit Locker(Lock* lock) : lock(lock) { lock->enter(); }
        ~Locker() { lock->leave(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        Lock* lock;
    };

private:
    pthread_mutex_t mutex;
    unsigned spinCount;
};

} // namespace CVR
