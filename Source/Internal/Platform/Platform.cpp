#include "Platform/Platform.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>

namespace Platform
{
namespace
{
std::mutex hooksMutex;  // guards the two hooks below
std::function<int64_t()> counterSource;
std::function<void(const std::string&, const std::string&)> messageBoxListener;
std::atomic<bool> debugOutputEnabled{false};
}

int64_t queryPerformanceCounter()
{
    {
        std::lock_guard<std::mutex> lock(hooksMutex);
        if (counterSource)
            return counterSource();
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t queryPerformanceFrequency()
{
    return 1000000000LL;
}

void setPerformanceCounterSource(std::function<int64_t()> source)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    counterSource = std::move(source);
}

void showMessageBox(const std::string& text, const std::string& caption)
{
    std::cerr << caption << ": " << text << std::endl;
    std::function<void(const std::string&, const std::string&)> listener;
    {
        std::lock_guard<std::mutex> lock(hooksMutex);
        listener = messageBoxListener;
    }
    if (listener)
        listener(caption, text);
}

void setMessageBoxListener(std::function<void(const std::string&, const std::string&)> listener)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    messageBoxListener = std::move(listener);
}

void outputDebugString(const std::string& text)
{
    if (debugOutputEnabled.load())
        std::cerr << text;
}

void setDebugOutputEnabled(bool enabled)
{
    debugOutputEnabled.store(enabled);
}

void raiseThreadPriority()
{
    // Real-time priorities need privileges; fall back to the highest ordinary priority quietly.
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_max(SCHED_OTHER);
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameters);
}
}
