#pragma once
// The few operating-system services the game calls directly, in one small layer so the
// rest of the code does not depend on the platform.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Raises the calling thread's scheduling priority as far as the process may: a lower nice value
// for this thread alone. Returns false when the system refuses; the first refusal's reason is
// kept for the game's log (takePriorityRefusal), since the log may not exist yet.
bool raiseThreadPriority();
// The kept reason of the first refusal, once; empty afterwards and when nothing was refused.
std::string takePriorityRefusal();
// Asks the scheduler to give the calling thread short time slices (a tenth of a millisecond): a
// thread that sleeps between short bursts of work then gets a core soon after it wakes, even while
// other threads of the same priority keep every core busy. Linux takes the request from 6.12 on
// (earlier kernels accept and ignore it); the thread's nice value is kept. False when the system
// refuses the request.
bool askShortTimeSlices();
// Puts the calling thread one nice step below the priority it started with (inherited from the
// thread that started it), so that on a busy machine it is the one that gives way. Lowering a
// priority needs no privilege; false only when the system refuses all the same.
bool lowerThreadPriority();

// Hands the heap's free pages back to the system. The C library keeps memory that was freed, so
// the resident size would otherwise keep the high-water mark of every burst of allocations (the
// software GL driver frees tens of megabytes at a time after compiling shaders). False where the
// C library cannot.
bool releaseFreeHeapMemory();
// Seconds since this program started: since its own code was first initialised, its libraries
// loaded (a process that became the program by an exec does not count the time before it).
double secondsSinceProgramStart();
}

namespace Platform
{
// Xlib ends the process on any protocol error by default. A window destroyed from outside
// (or a device still holding a closed window) must not kill the game: errors are reported
// through the message-box listener's log line instead and the call that caused them fails.
void installWindowSystemErrorHandler();

// Services of the X server for the game's window (WindowSystem.cpp). display is the window's
// Xlib Display* and window its X window id.

// An empty cursor (shows nothing) for the window's screen, made once and set as often as
// needed; 0 when it cannot be made. freeCursor frees it (the server keeps it while a window
// still uses it).
unsigned long createHiddenCursor(void* display, unsigned long window);
void freeCursor(void* display, unsigned long cursor);
// Hides the pointer over the window with a cursor from createHiddenCursor; the window keeps it
// until it is changed.
void hideCursor(void* display, unsigned long window, unsigned long cursor);
// Sets the window's icon (_NET_WM_ICON): width x height pixels of 0xAARRGGBB, top row first.
void setWindowIcon(void* display, unsigned long window, int width, int height, const std::vector<uint32_t>& pixels);
// The number of monitors of the X server named by DISPLAY (XRandR monitors); 1 when the server
// cannot be reached or does not tell.
int countMonitors();
}
