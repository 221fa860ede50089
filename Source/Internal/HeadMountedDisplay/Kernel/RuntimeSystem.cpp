/*
 * Starts and stops the runtime kernel, with the installed allocator doubling as the started flag:
 * start refuses when one is installed, and stop does nothing when none is. Stop runs in stages:
 * display hook, signals to the singletons, wait for the runtime threads, singleton teardown, then
 * allocator, timer and log. Display hooks have to be set before start, which calls checkDisplay as
 * its last step.
 */
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/Log.h"
#include "HeadMountedDisplay/Kernel/RunningThreadSet.h"
#include "HeadMountedDisplay/Kernel/RuntimeTimer.h"
#include "HeadMountedDisplay/Kernel/SystemSingleton.h"

#include <atomic>

namespace CVR {

namespace {

std::atomic<bool> displayShimActive{false};
RuntimeSystem::DisplayHooks displayHooks;

} // namespace

void RuntimeSystem::setDisplayHooks(const DisplayHooks& hooks)
{
    displayHooks = hooks;
}

bool RuntimeSystem::checkDisplayDriver()
{
    const bool active = displayHooks.checkDisplay ? displayHooks.checkDisplay() : false;
    displayShimActive.store(active);
    return active;
}

bool RuntimeSystem::start(Log* log, Allocator* allocator)
{
    if (Allocator::installed())
        return false;
    Log::setInstalled(log);
    RuntimeTimer::initialize();
    Allocator::setInstalled(allocator);
    return checkDisplayDriver();
}

void RuntimeSystem::stop()
{
    if (!Allocator::installed())
        return;
    if (displayHooks.shutdownDisplay)
        displayHooks.shutdownDisplay();

    // Signals go out before the wait below; a thread that runs until its singleton tells it to end
    // would otherwise keep finishAll waiting forever.
    for (SystemSingletonInternal* each = SystemSingletonInternal::stopListHead(); each; each = each->nextSingleton)
        each->onThreadsStop();

    RunningThreadSet::finishAll();

    SystemSingletonInternal* each = SystemSingletonInternal::stopListHead();
    while (each)
    {
        SystemSingletonInternal* next = each->nextSingleton; // each deletes itself
        each->onSystemStop();
        each = next;
    }
    SystemSingletonInternal::clearStopList();

    // Goes after threads and singletons, whose teardown may still free memory through it.
    Allocator* allocator = Allocator::installed();
    allocator->shutdown();
    Allocator::setInstalled(nullptr);
    RuntimeTimer::shutdown();
    Log::setInstalled(Log::defaultLog());
}

bool RuntimeSystem::isStarted()
{
    return Allocator::installed() != nullptr;
}

bool RuntimeSystem::isDisplayShimActive()
{
    return displayShimActive.load();
}

} // namespace CVR
