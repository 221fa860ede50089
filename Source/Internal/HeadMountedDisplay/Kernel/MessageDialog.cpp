/*
 * Keeps one assertion handler with its user value and supplies the default one, which writes the
 * title and message to the standard error stream. The setter stores the two values separately and
 * without a lock, so set them before other threads read them.
 */
#include "HeadMountedDisplay/Kernel/MessageDialog.h"

#include "HeadMountedDisplay/Kernel/PosixPlatform.h"

#include <stdio.h>
#include <string.h>

namespace CVR {

namespace {

AssertionHandler currentHandler = &showAssertionDialog;
void* currentUserValue = nullptr;

} // namespace

void setAssertionHandler(AssertionHandler handler, void* userValue)
{
    currentHandler = handler;
    currentUserValue = userValue;
}

AssertionHandler assertionHandler()
{
    return currentHandler;
}

void* assertionHandlerUserValue()
{
    return currentUserValue;
}

MessageDialogLayout messageDialogLayout(const char* title, const char* message)
{
    MessageDialogLayout layout;
    int lineFeeds = 0;
    for (const char* p = message ? message : ""; *p; ++p)
    {
        if (*p == '\n')
            ++lineFeeds;
    }
    // 25 line feeds give a height of 200, 26 give 300 and 101 give 400.
    layout.height = lineFeeds <= 25 ? 200 : lineFeeds <= 100 ? 300 : 400;
    const char* text = title ? title : "";
    // Stops at 128 bytes, which leaves the last byte of caption for the terminator.
    const size_t length = strnlen(text, 128);
    memcpy(layout.caption, text, length);
    layout.caption[length] = 0;
    return layout;
}

bool showMessageDialog(const char* title, const char* message)
{
    const MessageDialogLayout layout = messageDialogLayout(title, message);
    char header[256];
    snprintf(header, sizeof header, "[%s]\n", layout.caption);
    PosixPlatform::writeStandardError(header);
    PosixPlatform::writeStandardError(message ? message : "");
    PosixPlatform::writeStandardError("\n");
    return false;
}

int showAssertionDialog(void*, const char* title, const char* message)
{
    // Under a debugger nothing is printed; the result is 0 either way.
    if (!isDebuggerAttached())
        showMessageDialog(title, message);
    return 0;
}

bool isDebuggerAttached()
{
    return PosixPlatform::isDebuggerAttached();
}

} // namespace CVR
