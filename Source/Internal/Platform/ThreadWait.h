#pragma once
// Waits of one thread for another without holding a core: a sleep of a given time, and a sleep
// on a 32-bit atomic word that ends when the word changes (or the time has passed) and another
// thread wakes its waiters (a Linux futex, so the word needs no lock of its own).

#include <atomic>
#include <cstdint>

namespace Platform
{
// Sleeps for the given microseconds (none for 0 or less).
void sleepMicroseconds(int64_t microseconds);
// Sleeps while word holds value, for at most the given microseconds; returns at once when it
// holds another value. May return early (a signal, a wake for another change): callers look
// at the word and the time again.
void waitWhileEqual(const std::atomic<uint32_t>& word, uint32_t value, int64_t microseconds);
// Wakes every thread waiting on the word; call it after changing the word.
void wakeWaiters(const std::atomic<uint32_t>& word);
}
