/*
 * Wraps the Xlib calls behind void* and unsigned long handles, so callers need no X headers. The
 * cursor and icon functions work on a Display the caller already owns, the pointer functions on a
 * connection that openPointerConnection makes and closePointerConnection must end, and
 * countMonitors opens and closes its own within the call. A null connection or zero window gives
 * no effect or a failure value. Functions that only send requests, with no reply to wait for,
 * flush at the end; otherwise Xlib could hold the change in its output buffer.
 */
#include "Platform/Platform.h"
#include "Platform/Pointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace Platform
{
unsigned long createHiddenCursor(void* display, unsigned long window)
{
    Display* connection = static_cast<Display*>(display);
    if (!connection || window == 0)
        return None;
    // A cursor made of a one-pixel bitmap with an empty mask shows nothing. The cursor keeps
    // what it needs of the bitmap, so the bitmap is freed at once.
    static const char emptyBits[1] = {0};
    const Pixmap bitmap = XCreateBitmapFromData(connection, window, emptyBits, 1, 1);
    if (bitmap == None)
        return None;
    XColor black{};
    // The bitmap is both shape and mask: its single 0 bit leaves the pixel undrawn, so the black
    // given for both colours never shows.
    const Cursor cursor = XCreatePixmapCursor(connection, bitmap, bitmap, &black, &black, 0, 0);
    XFreePixmap(connection, bitmap);
    return cursor;
}

void freeCursor(void* display, unsigned long cursor)
{
    Display* connection = static_cast<Display*>(display);
    if (!connection || cursor == None)
        return;
    XFreeCursor(connection, cursor);
    XFlush(connection);
}

void hideCursor(void* display, unsigned long window, unsigned long cursor)
{
    Display* connection = static_cast<Display*>(display);
    if (!connection || window == 0 || cursor == None)
        return;
    XDefineCursor(connection, window, cursor);
    XFlush(connection);
}

void setWindowIcon(void* display, unsigned long window, int width, int height, const std::vector<uint32_t>& pixels)
{
    Display* connection = static_cast<Display*>(display);
    // Both sides are widened before multiplying, so a large size cannot overflow int; a mismatch
    // leaves the present icon alone.
    if (!connection || window == 0 || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    // _NET_WM_ICON is a list of CARDINALs: width, height, then the pixels. Xlib passes 32-bit
    // properties as longs.
    std::vector<unsigned long> data;
    data.reserve(pixels.size() + 2);
    data.push_back(static_cast<unsigned long>(width));
    data.push_back(static_cast<unsigned long>(height));
    for (uint32_t pixel : pixels)
        data.push_back(pixel);
    const Atom icon = XInternAtom(connection, "_NET_WM_ICON", False);
    // Format 32 counts elements, not bytes: a 16 x 16 icon passes 256 + 2 = 258.
    XChangeProperty(connection, window, icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(connection);
}

void* openPointerConnection()
{
    return XOpenDisplay(nullptr);
}

void closePointerConnection(void* connection)
{
    if (connection)
        XCloseDisplay(static_cast<Display*>(connection));
}

bool queryPointer(void* connection, unsigned long window, int& x, int& y, int& width, int& height)
{
    Display* display = static_cast<Display*>(connection);
    if (!display || window == 0)
        return false;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    unsigned int buttons = 0;
    // This writes x and y even if a later step fails; width and height change only on success.
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void warpPointer(void* connection, unsigned long window, int x, int y)
{
    Display* display = static_cast<Display*>(connection);
    if (!display || window == 0)
        return;
    // With None as the source window the move is unconditional and the four zeros go unused.
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XFlush(display);
}

int countMonitors()
{
    Display* connection = XOpenDisplay(nullptr);
    if (!connection)
        return 1;
    int monitors = 0;
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(connection, &eventBase, &errorBase))
    {
        // Active monitors only: an output that is switched off shows nothing.
        XRRMonitorInfo* list = XRRGetMonitors(connection, DefaultRootWindow(connection), True, &monitors);
        if (list)
            XRRFreeMonitors(list);
    }
    XCloseDisplay(connection);
    // Without the extension the count is still 0, and a failed query may leave it at or below 0;
    // both become 1.
    return monitors > 0 ? monitors : 1;
}
}
