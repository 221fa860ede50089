#include "GameEngine/Managers/Subsystems/WindowCloseRequest.h"

#include <OgreException.h>
#include <OgreRenderWindow.h>

#include <X11/Xlib.h>

bool takeWindowCloseRequest(Ogre::RenderWindow& window)
{
    Display* glDisplay = nullptr;
    Display* eventDisplay = nullptr;
    ::Window handle = 0;
    try
    {
        window.getCustomAttribute("DISPLAY", &glDisplay);
        window.getCustomAttribute("XDISPLAY", &eventDisplay);
        window.getCustomAttribute("WINDOW", &handle);
    }
    catch (const Ogre::Exception&)
    {
        return false;
    }
    if (!glDisplay || !handle)
        return false;

    // OGRE's window answers no "ATOM" attribute here, so its own pump compares the request
    // with 0 and drops it: look the protocol atom up directly (once per connection, as it is
    // a round trip to the server).
    static Display* atomDisplay = nullptr;
    static ::Atom deleteAtom = 0;
    if (atomDisplay != glDisplay)
    {
        deleteAtom = XInternAtom(glDisplay, "WM_DELETE_WINDOW", False);
        atomDisplay = glDisplay;
    }
    bool closeRequested = false;
    // The request reaches the connection that created the window; look at both, since which
    // one that is depends on the GL driver.
    for (Display* display : {glDisplay, eventDisplay})
    {
        if (!display)
            continue;
        XEvent event;
        while (XCheckTypedWindowEvent(display, handle, ClientMessage, &event))
        {
            if (event.xclient.format == 32 && static_cast<::Atom>(event.xclient.data.l[0]) == deleteAtom)
                closeRequested = true;
        }
    }
    return closeRequested;
}
