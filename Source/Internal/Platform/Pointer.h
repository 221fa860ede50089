#pragma once
// The pointer of the X server named by DISPLAY, asked and moved through a connection of the
// caller's own (WindowSystem.cpp). window is an X window id.

namespace Platform
{
// Null when the server cannot be reached; closePointerConnection ends it.
void* openPointerConnection();
void closePointerConnection(void* connection);
// The pointer's position in the window's frame and the window's size; false when the pointer is
// on another screen or the window cannot be asked.
bool queryPointer(void* connection, unsigned long window, int& x, int& y, int& width, int& height);
// Moves the pointer to (x, y) in the window's frame.
void warpPointer(void* connection, unsigned long window, int x, int y);
}
