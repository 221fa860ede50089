#pragma once
// The few operating-system services the game calls directly, in one small layer so the
// rest of the code does not depend on the platform.

#include <cstdint>
#include <functional>
#include <string>

namespace Platform
{
// Monotonic high-resolution counter and its ticks per second.
int64_t queryPerformanceCounter();
int64_t queryPerformanceFrequency();

// A counter source that tests can put in place of the real one; nullptr restores the real counter.
void setPerformanceCounterSource(std::function<int64_t()> source);

// Message box: there is no modal dialog on this platform. The caption and text go to stderr
// and to the listener (the game's log installs one); the call never blocks.
void showMessageBox(const std::string& text, const std::string& caption);
void setMessageBoxListener(std::function<void(const std::string& caption, const std::string& text)> listener);

// Debugger output: written to stderr when enabled (off by default), otherwise dropped.
void outputDebugString(const std::string& text);
void setDebugOutputEnabled(bool enabled);

// Raises the calling thread's scheduling priority as far as the process may; failures are ignored.
void raiseThreadPriority();
}

namespace Platform
{
// Xlib ends the process on any protocol error by default. A window destroyed from outside
// (or a device still holding a closed window) must not kill the game: errors are reported
// through the message-box listener's log line instead and the call that caused them fails.
void installWindowSystemErrorHandler();
}
