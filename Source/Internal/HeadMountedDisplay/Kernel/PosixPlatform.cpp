/*
 * Puts Linux and pthread calls behind a few functions and one event class. The data folder comes
 * from an override when one is set and otherwise from the environment, read anew at each call; the
 * override is shared by the whole process under folderMutex. Event pairs a flag with a condition
 * variable, and its set, reset and wait touch the flag only while holding its mutex.
 */
#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace CVR {
namespace PosixPlatform {

namespace {

pthread_mutex_t folderMutex = PTHREAD_MUTEX_INITIALIZER;
char folderOverride[4096];
bool folderOverridden = false; // guarded by folderMutex

// Cuts to size - 1 bytes and always ends the text with a zero: "abcdef" into 4 bytes gives "abc"
// and returns 3. Without a usable buffer nothing is written.
int copyText(char* buffer, int size, const char* text)
{
    if (!buffer || size <= 0)
        return 0;
    int length = 0;
    while (text[length] && length < size - 1)
    {
        buffer[length] = text[length];
        ++length;
    }
    buffer[length] = 0;
    return length;
}

} // namespace

uint64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

void writeStandardError(const char* text)
{
    fputs(text, stderr);
    fflush(stderr);
}

uint32_t currentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

void setCurrentThreadName(const char* name)
{
    // Linux refuses a thread name longer than 15 bytes plus the zero, so it is cut first.
    char shortName[16];
    copyText(shortName, sizeof shortName, name);
    pthread_setname_np(pthread_self(), shortName);
}

bool isDebuggerAttached()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool attached = false;
    while (fgets(line, sizeof line, status))
    {
        if (strncmp(line, "TracerPid:", 10) == 0)
        {
            attached = atoi(line + 10) != 0;
            break;
        }
    }
    fclose(status);
    return attached;
}

int applicationDataFolder(char* buffer, int size)
{
    pthread_mutex_lock(&folderMutex);
    if (folderOverridden)
    {
        // Copied while the lock is held, so a concurrent override cannot change the text midway.
        const int length = copyText(buffer, size, folderOverride);
        pthread_mutex_unlock(&folderMutex);
        return length;
    }
    pthread_mutex_unlock(&folderMutex);

    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return copyText(buffer, size, dataHome);
    const char* home = getenv("HOME");
    if (!home || !home[0])
        return copyText(buffer, size, "");
    char path[4096];
    snprintf(path, sizeof path, "%s/.local/share", home);
    return copyText(buffer, size, path);
}

void setApplicationDataFolderOverride(const char* folder)
{
    pthread_mutex_lock(&folderMutex);
    folderOverridden = folder != nullptr;
    copyText(folderOverride, sizeof folderOverride, folder ? folder : "");
    pthread_mutex_unlock(&folderMutex);
}

Event::Event()
{
    pthread_mutex_init(&mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Must be the clock wait builds its deadline from, or timeouts would end at the wrong moment.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

Event::~Event()
{
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

void Event::set()
{
    pthread_mutex_lock(&mutex);
    signalled = true;
    pthread_cond_broadcast(&condition);
    pthread_mutex_unlock(&mutex);
}

void Event::reset()
{
    pthread_mutex_lock(&mutex);
    signalled = false;
    pthread_mutex_unlock(&mutex);
}

bool Event::wait(int milliseconds)
{
    pthread_mutex_lock(&mutex);
    if (milliseconds < 0)
    {
        // Loops because a condition wait may wake without a signal.
        while (!signalled)
            pthread_cond_wait(&condition, &mutex);
    }
    else
    {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        // With 2500 ms at 700000000 ns, 2 s and 500000000 ns are added; the resulting 1200000000
        // ns carry one second and leave 200000000, as tv_nsec must stay below a second.
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L)
        {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        while (!signalled)
        {
            if (pthread_cond_timedwait(&condition, &mutex, &deadline) == ETIMEDOUT)
                break;
        }
    }
    // The flag decides, not the timeout, so a set arriving right at the deadline still counts.
    const bool result = signalled;
    pthread_mutex_unlock(&mutex);
    return result;
}

} // namespace PosixPlatform
} // namespace CVR
