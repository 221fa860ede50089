// A test process that dies of a fault (a bad memory access, an illegal instruction, a division by
// zero) writes the stack of the thread that faulted to standard error before it goes, so that a
// failure seen once on a busy machine leaves more than "Segmentation fault" behind. The frames
// name the binary and the offset in it (addr2line -e <binary> <offset> gives the line). The
// sanitizer builds report faults themselves and keep their own handlers.

#include <csignal>
#include <execinfo.h>
#include <initializer_list>
#include <unistd.h>

namespace
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void reportFault(int signalNumber)
{
    // Only calls that are safe in a signal handler: the stack was walked once at start-up, so
    // backtrace() does not load anything now.
    static const char header[] = "\n*** The test process faulted; the stack of the faulting thread:\n";
    if (write(STDERR_FILENO, header, sizeof(header) - 1) < 0)
    {
        // Nothing to do: the report is a courtesy, the fault is reported by the exit status.
    }
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // The process ends of the same signal, as it would have without this report (the handler was
    // reset to the default as it was entered).
    std::raise(signalNumber);
}

struct FaultReport
{
    FaultReport()
    {
        void* frame[1];
        backtrace(frame, 1);
        struct sigaction action = {};
        action.sa_handler = reportFault;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE})
            sigaction(signalNumber, &action, nullptr);
    }
};

const FaultReport faultReport;
#endif
} // namespace
