#pragma once
// The runtime's log: printf-style lines with a type, filtered by the log's mask and written to the
// standard error stream, or to the sink a program with a log of its own sets. Errors get an
// "Error: " prefix and a line feed. Log lines are also broadcast to LogSubject's observers while
// the runtime is started.

#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/Observer.h"
#include "HeadMountedDisplay/Kernel/SystemSingleton.h"
#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

namespace CVR {

enum LogMessageType : uint32_t
{
    LogMessage_Text = 0x100,
    LogMessage_Error = 0x101,
    LogMessage_DebugText = 0x201,
    LogMessage_Assert = 0x202,
    LogMask_Regular = 0x100,
    LogMask_Debug = 0x200,
    LogMask_All = 0x300
};

class Log
{
public:
    explicit Log(uint32_t mask = LogMask_Debug) : mask(mask) {}
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    virtual void logMessage(LogMessageType type, const char* format, va_list arguments);

    uint32_t getMask() const { return mask; }
    void setMask(uint32_t newMask) { mask = newMask; }

    static Log* defaultLog();
    static Log* installed();
    static void setInstalled(Log* log);

    // Formats the prefix of the type and the text into buffer; returns the full length (with the
    // line feed of prefixed types) even when it did not fit, -1 for a missing or tiny buffer.
    static int formatMessage(char* buffer, size_t size, LogMessageType type, const char* format, va_list arguments);
    static void defaultOutput(const char* text, LogMessageType type, int length);

    // Where the written lines go in place of the standard error stream (null: back to it). The
    // sink gets the whole line, prefix and line feed included, from any runtime thread, and must
    // take its own lock; it is set before the runtime starts and cleared after it stopped.
    typedef void (*Sink)(const char* text, LogMessageType type);
    static void setSink(Sink sink);

private:
    uint32_t mask;
};

void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logTo(Log* log, LogMessageType type, const char* format, ...) __attribute__((format(printf, 3, 4)));

typedef Delegate2<const char*, LogMessageType> LogDelegate;

// Hands every log line (text without prefix, type) to observers a caller subscribes.
class LogSubject : public SystemSingletonBase<LogSubject>, public NewOverrideBase
{
public:
    LogSubject();
    void onSystemStop() override;
    void onThreadsStop() override;

    static void broadcast(LogMessageType type, const char* format, va_list arguments);
    void addObserver(Observer<LogDelegate>* observer);

private:
    Lock lock{10000};
    ObserverScope<LogDelegate> subject;
};

} // namespace CVR
