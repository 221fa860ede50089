/*
 * Log lines take two paths from logError and logText: first to LogSubject's observers, then to the
 * installed log; with no log installed, neither happens. Each path formats the text for itself,
 * since observers get it without the prefix and line feed that the output carries. The output path
 * ends in the sink, or in the standard error stream when none is set. logTo goes straight to the
 * given log and broadcasts nothing.
 */
#include "HeadMountedDisplay/Kernel/Log.h"

#include "HeadMountedDisplay/Kernel/PosixPlatform.h"
#include "HeadMountedDisplay/Kernel/RuntimeSystem.h"

#include <stdio.h>
#include <string.h>
#include <atomic>

namespace CVR {

namespace {

std::atomic<Log*> installedLog{nullptr};
std::atomic<Log::Sink> installedSink{nullptr};
std::atomic<bool> broadcastStopped{false};

const char* prefixOf(LogMessageType type)
{
    switch (type)
    {
    case LogMessage_Error:
        return "Error: ";
    case LogMessage_DebugText:
        return "Debug: ";
    case LogMessage_Assert:
        return "Assert: ";
    default:
        return "";
    }
}

// Must name the same types as prefixOf: formatMessage adds the line feed by this test.
bool isPrefixed(LogMessageType type)
{
    return type == LogMessage_Error || type == LogMessage_DebugText || type == LogMessage_Assert;
}

// Formats into a 4096-byte buffer on the stack, or into a heap block for longer texts. The heap
// block comes from the installed allocator, or the default one once the runtime has stopped.
class FormattedText
{
public:
    FormattedText(bool withPrefix, LogMessageType type, const char* format, va_list arguments)
    {
        va_list first;
        va_copy(first, arguments);
        length = format_(local, sizeof local, withPrefix, type, format, first);
        va_end(first);
        text = local;
        // The length is what the whole text needs without its terminator: 4095 characters still
        // fit in local, while 4096 call for a heap block of 4097 bytes. A va_list is used up by
        // one pass, so each pass reads its own copy.
        if (length >= static_cast<int>(sizeof local))
        {
            heap = static_cast<char*>(Allocator::current()->allocate(static_cast<size_t>(length) + 1));
            if (heap)
            {
                va_list second;
                va_copy(second, arguments);
                length = format_(heap, static_cast<size_t>(length) + 1, withPrefix, type, format, second);
                va_end(second);
                text = heap;
            }
            else
            {
                // Without a heap block the cut text stays in use, and length must shrink to match
                // it.
                length = static_cast<int>(strlen(local));
            }
        }
    }
    ~FormattedText()
    {
        if (heap)
            Allocator::current()->free(heap);
    }
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;

    const char* text = nullptr;
    int length = 0;

private:
    static int format_(char* buffer, size_t size, bool withPrefix, LogMessageType type, const char* format, va_list arguments)
    {
        if (withPrefix)
            return Log::formatMessage(buffer, size, type, format, arguments);
        const int n = vsnprintf(buffer, size, format, arguments);
        if (n < 0)
            buffer[0] = 0;
        return n;
    }

    char local[4096];
    char* heap = nullptr;
};

} // namespace

Log::~Log()
{
    Log* self = this;
    // Clears the pointer only if it still names this log, so a log installed since stays. The
    // exchange writes to self on failure, hence the local variable.
    installedLog.compare_exchange_strong(self, nullptr);
}

Log* Log::defaultLog()
{
    static Log log(LogMask_Debug);
    return &log;
}

Log* Log::installed()
{
    return installedLog.load();
}

void Log::setInstalled(Log* log)
{
    installedLog.store(log);
}

int Log::formatMessage(char* buffer, size_t size, LogMessageType type, const char* format, va_list arguments)
{
    // The longest prefix has eight characters; ten bytes hold it, its terminator and one byte
    // more, so the copy below and the index size - 2 stay in range.
    if (!buffer || size < 10)
        return -1;
    const char* prefix = prefixOf(type);
    const size_t prefixLength = strlen(prefix);
    memcpy(buffer, prefix, prefixLength + 1);
    const bool prefixed = isPrefixed(type);

    char* rest = buffer + prefixLength;
    const size_t restSize = size - prefixLength;
    const int textLength = vsnprintf(rest, restSize, format, arguments);
    if (textLength < 0)
    {
        rest[0] = 0;
        return textLength;
    }
    if (prefixed)
    {
        // The line feed goes after the text when both fit, otherwise in place of the last
        // character that fits; the buffer stays terminated.
        const size_t end = prefixLength + static_cast<size_t>(textLength);
        // With "Error: " (7 characters) and the text "ab", end is 9. In 11 bytes the line feed
        // goes to index 9 and the terminator to 10; in 10 bytes the line feed replaces the "b" at
        // index 8. Both return 10, so a caller sees that the text did not fit when the result is
        // not below size.
        if (end + 1 < size)
        {
            buffer[end] = '\n';
            buffer[end + 1] = 0;
        }
        else
        {
            buffer[size - 2] = '\n';
            buffer[size - 1] = 0;
        }
        return static_cast<int>(prefixLength) + textLength + 1;
    }
    return static_cast<int>(prefixLength) + textLength;
}

void Log::setSink(Sink sink)
{
    installedSink.store(sink);
}

void Log::defaultOutput(const char* text, LogMessageType type, int)
{
    if (Sink sink = installedSink.load())
        sink(text, type);
    else
        PosixPlatform::writeStandardError(text);
}

// With a mask of 0x100, types 0x100 and 0x101 are written. With the constructor's default of 0x200
// they fail the first test and 0x201 fails the second, so this method writes nothing until the
// mask includes 0x100.
void Log::logMessage(LogMessageType type, const char* format, va_list arguments)
{
    // Debug messages are never written, whatever the mask.
    if ((type & mask) == 0 || (type & LogMask_Debug) != 0)
        return;
    FormattedText formatted(true, type, format, arguments);
    if (formatted.length < 0)
        return;
    defaultOutput(formatted.text, type, formatted.length);
}

namespace {

void logWithType(LogMessageType type, const char* format, va_list arguments)
{
    Log* log = Log::installed();
    if (!log)
        return;
    va_list forSubject;
    va_copy(forSubject, arguments);
    // Runs ahead of the mask test in logMessage, so observers also get lines that the log leaves
    // out. It reads a copy because logMessage needs the arguments afterwards.
    LogSubject::broadcast(type, format, forSubject);
    va_end(forSubject);
    log->logMessage(type, format, arguments);
}

} // namespace

void logError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logWithType(LogMessage_Error, format, arguments);
    va_end(arguments);
}

void logText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    logWithType(LogMessage_Text, format, arguments);
    va_end(arguments);
}

void logTo(Log* log, LogMessageType type, const char* format, ...)
{
    if (!log)
        return;
    va_list arguments;
    va_start(arguments, format);
    log->logMessage(type, format, arguments);
    va_end(arguments);
}

LogSubject::LogSubject()
{
    // The flag outlives the object, so a LogSubject built after an earlier one stopped has to
    // lower it again.
    broadcastStopped.store(false);
    registerForStop();
}

void LogSubject::onSystemStop()
{
    // The object must come from new, and nothing may use it after this call.
    delete this;
}

void LogSubject::onThreadsStop()
{
    // Later broadcasts return before they touch the subject.
    broadcastStopped.store(true);
}

void LogSubject::addObserver(Observer<LogDelegate>* observer)
{
    Lock::Locker hold(&lock);
    subject.get()->addObserver(observer);
}

void LogSubject::broadcast(LogMessageType type, const char* format, va_list arguments)
{
    // Tested before instance(), so a line logged while the runtime is not started does not ask for
    // the singleton.
    if (!RuntimeSystem::isStarted())
        return;
    LogSubject* self = instance();
    if (broadcastStopped.load())
        return;
    FormattedText formatted(false, type, format, arguments);
    if (formatted.length < 0)
        return;
    // Taken after formatting and held while the observers run, so lines from different threads
    // reach them one at a time. The lock is recursive, so an observer may call addObserver from
    // its callback.
    Lock::Locker hold(&self->lock);
    self->subject.get()->notify(formatted.text, type);
}

} // namespace CVR
