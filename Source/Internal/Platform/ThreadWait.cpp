#include "Platform/ThreadWait.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <thread>

namespace
{
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex word is the atomic itself");

uint32_t* futexWord(const std::atomic<uint32_t>& word)
{
    // The kernel only reads the word (wait) or looks up its address (wake).
    return reinterpret_cast<uint32_t*>(const_cast<std::atomic<uint32_t>*>(&word));
}
}

void Platform::sleepMicroseconds(int64_t microseconds)
{
    if (microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void Platform::waitWhileEqual(const std::atomic<uint32_t>& word, uint32_t value, int64_t microseconds)
{
    if (microseconds <= 0 || word.load() != value)
        return;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(microseconds / 1000000);
    timeout.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    // The kernel compares the word with the value under its own lock before sleeping, so a
    // change made (and woken) between the load above and this call is not missed.
    syscall(SYS_futex, futexWord(word), FUTEX_WAIT_PRIVATE, value, &timeout, nullptr, 0);
}

void Platform::wakeWaiters(const std::atomic<uint32_t>& word)
{
    syscall(SYS_futex, futexWord(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
