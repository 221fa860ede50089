#include "HeadMountedDisplay/Kernel/SystemSingleton.h"

namespace CVR {

namespace {

// Built during program load, before any runtime code runs.
Lock stopListLock(10000);
SystemSingletonInternal* stopList = nullptr; // guarded by stopListLock

} // namespace

void SystemSingletonInternal::registerForStop()
{
    Lock::Locker hold(&stopListLock);
    nextSingleton = stopList;
    stopList = this;
}

SystemSingletonInternal* SystemSingletonInternal::stopListHead()
{
    Lock::Locker hold(&stopListLock);
    return stopList;
}

void SystemSingletonInternal::clearStopList()
{
    Lock::Locker hold(&stopListLock);
    stopList = nullptr;
}

} // namespace CVR
