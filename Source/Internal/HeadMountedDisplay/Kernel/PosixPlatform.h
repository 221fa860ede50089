#pragma once
// The few operating-system services the runtime kernel needs, on POSIX: a monotonic clock, the
// standard error stream, thread ids and names, a manual-reset event and the per-user application
// data folder. Everything else of the runtime reaches the system only through this file.

#include <pthread.h>
#include <stdint.h>

namespace CVR {
namespace PosixPlatform {

// Nanoseconds of the monotonic clock (arbitrary epoch, never goes backwards).
uint64_t monotonicNanoseconds();

// Writes the text whole to the standard error stream.
void writeStandardError(const char* text);

// The kernel's id of the calling thread (never 0).
uint32_t currentThreadId();

// Names the calling thread for debuggers and the process list; longer names are cut to 15 bytes.
void setCurrentThreadName(const char* name);

// True when a tracer (a debugger) is attached to the process.
bool isDebuggerAttached();

// Folder under which per-user application data lives, as UTF-8 without a trailing slash:
// $XDG_DATA_HOME when set and absolute, otherwise $HOME/.local/share; empty when neither is known.
// The folder is only named, never created. Tests point it elsewhere with the override (null
// returns to the environment). Writes the text into buffer (cut to size) and returns its length.
int applicationDataFolder(char* buffer, int size);
void setApplicationDataFolderOverride(const char* folder);

// A manual-reset event: set wakes every waiter and stays set until reset.
class Event
{
public:
    Event();
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Waits until the event is set; milliseconds < 0 waits without limit. True when it was set.
    bool wait(int milliseconds);

private:
    pthread_mutex_t mutex;
    pthread_cond_t condition; // on the monotonic clock
    bool signalled = false;   // guarded by mutex
};

} // namespace PosixPlatform
} // namespace CVR
