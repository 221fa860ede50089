#pragma once
// Process-wide objects of the runtime that system stop tears down in a fixed order: every
// singleton registers itself at the end of its construction, newest first in the stop list.

#include "HeadMountedDisplay/Kernel/Lock.h"

#include <atomic>

namespace CVR {

class SystemSingletonInternal
{
public:
    SystemSingletonInternal() = default;
    virtual ~SystemSingletonInternal() {}
    SystemSingletonInternal(const SystemSingletonInternal&) = delete;
    SystemSingletonInternal& operator=(const SystemSingletonInternal&) = delete;

    // Called after every runtime thread has ended; singletons delete themselves here.
    virtual void onSystemStop() = 0;
    // Called while runtime threads may still run: may only signal them.
    virtual void onThreadsStop() {}

    // Links this object in front of the stop list.
    void registerForStop();

    // Used by system stop: the list head, and emptying the list.
    static SystemSingletonInternal* stopListHead();
    static void clearStopList();

    SystemSingletonInternal* nextSingleton = nullptr;
};

template <class T>
class SystemSingletonBase : public SystemSingletonInternal
{
public:
    // T's single instance, created on first use (concurrent first uses build one instance).
    static T* instance()
    {
        T* existing = instancePointer().load();
        if (existing)
            return existing;
        Lock::Locker hold(&creationLock());
        existing = instancePointer().load();
        if (!existing)
        {
            existing = new T();
            instancePointer().exchange(existing);
        }
        return existing;
    }

    // The instance when one exists, without creating it.
    static T* existingInstance() { return instancePointer().load(); }

protected:
    ~SystemSingletonBase() override
    {
        T* current = instancePointer().load();
        if (current && static_cast<SystemSingletonBase*>(current) == this)
            instancePointer().compare_exchange_strong(current, nullptr);
    }

private:
    static std::atomic<T*>& instancePointer()
    {
        static std::atomic<T*> pointer{nullptr};
        return pointer;
    }
    static Lock& creationLock()
    {
        static Lock lock(10000);
        return lock;
    }
};

} // namespace CVR
