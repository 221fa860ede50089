/*
 * Replaces Xlib's fatal protocol error handler with one that logs the error and returns, so the
 * process lives on.
 */
#include "Platform/Platform.h"

#include <X11/Xlib.h>

#include <atomic>
#include <iostream>
#include <string>

namespace Platform
{
namespace
{
std::atomic<int> reportedErrors{0};
constexpr int maximumReportedErrors = 20;

// fetch_add returns the count before this error, so errors 1 to 20 see 0 to 19 and are logged, and
// the 21st is dropped.
int logWindowSystemError(Display* display, XErrorEvent* error)
{
    // Report the first few only: a destroyed window can make every later request fail.
    if (reportedErrors.fetch_add(1) >= maximumReportedErrors)
        return 0;
    char description[256] = {};
    XGetErrorText(display, error->error_code, description, sizeof(description) - 1);
    const std::string text = std::string("X error ignored: ") + description + " (request " +
                             std::to_string(int(error->request_code)) + ")";
    std::cerr << text << std::endl;
    outputDebugString(text + "\n");
    return 0;
}
}

void installWindowSystemErrorHandler()
{
    // The handler is process-wide, so it covers every connection.
    XSetErrorHandler(&logWindowSystemError);
}
}
