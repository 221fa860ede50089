/*
 * Gives the local date and time from a replacement source if one is set, otherwise from the system
 * clock.
 */
#include "Platform/LocalDateTime.h"

#include <ctime>
#include <mutex>

namespace
{
std::mutex sourceMutex;  // guards source
std::function<LocalDateTime()> source;
}

LocalDateTime LocalDateTime::now()
{
    {
        std::lock_guard<std::mutex> lock(sourceMutex);
        // The source runs with the mutex held, so it must not call now or setSource itself.
        if (source)
            return source();
    }
    LocalDateTime result;
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (seconds == static_cast<std::time_t>(-1) || !localtime_r(&seconds, &local))
        return result;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.weekday = local.tm_wday + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

void LocalDateTime::setSource(std::function<LocalDateTime()> newSource)
{
    std::lock_guard<std::mutex> lock(sourceMutex);
    source = std::move(newSource);
}
