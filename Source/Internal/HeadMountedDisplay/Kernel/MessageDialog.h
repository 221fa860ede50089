#pragma once
// The assertion hook and the message dialog. There is no dialog toolkit under the runtime here:
// the dialog's text goes to the standard error stream, laid out as the dialog would show it.

namespace CVR {

typedef int (*AssertionHandler)(void* userValue, const char* title, const char* message);

// The hook a caller invokes on a failed assertion; initially showAssertionDialog.
void setAssertionHandler(AssertionHandler handler, void* userValue);
AssertionHandler assertionHandler();
void* assertionHandlerUserValue();

int showAssertionDialog(void* userValue, const char* title, const char* message);
// Returns whether showing the dialog failed.
bool showMessageDialog(const char* title, const char* message);
bool isDebuggerAttached();

// The dialog's size in dialog units and its caption (the title's first 128 bytes).
struct MessageDialogLayout
{
    int width = 600;
    int height = 200;
    char caption[129] = {};
};
MessageDialogLayout messageDialogLayout(const char* title, const char* message);

} // namespace CVR
