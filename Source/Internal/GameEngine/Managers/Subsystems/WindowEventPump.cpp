#include "GameEngine/Managers/Subsystems/WindowEventPump.h"

#include <OgreException.h>
#include <OgreRenderWindow.h>

#include <X11/Xlib.h>

namespace
{
// Shown, hidden or covered: the window's flags as the event leaves them.
void applyVisibility(Ogre::RenderWindow& window, const XEvent& event, WindowEvents& result)
{
    switch (event.type)
    {
    case MapNotify:
        window.setActive(true);
        break;
    case UnmapNotify:
        window.setActive(false);
        window.setVisible(false);
        break;
    case VisibilityNotify:
    {
        const bool seen = event.xvisibility.state != VisibilityFullyObscured;
        window.setActive(seen);
        window.setVisible(seen);
        break;
    }
    default:
        return;
    }
    result.stateChanged = true;
}
}

WindowEvents pumpWindowEvents(Ogre::RenderWindow& window)
{
    WindowEvents result;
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
        return result;
    }
    if (!handle || (!glDisplay && !eventDisplay))
        return result;

    // OGRE's window answers no "ATOM" attribute here: look the protocol atom up directly (once
    // per connection, as it is a round trip to the server; atoms are the server's, so one serves
    // both connections).
    static Display* atomDisplay = nullptr;
    static ::Atom deleteAtom = 0;
    Display* atomSource = glDisplay ? glDisplay : eventDisplay;
    if (atomDisplay != atomSource)
    {
        deleteAtom = XInternAtom(atomSource, "WM_DELETE_WINDOW", False);
        atomDisplay = atomSource;
    }
    const auto takeCloseRequest = [&](const XEvent& event) {
        if (event.xclient.format == 32 && static_cast<::Atom>(event.xclient.data.l[0]) == deleteAtom)
            result.closeRequested = true;
    };

    // The window's own connection carries its structure, visibility and focus events, and the
    // close request when the window was made there: every event is taken and read here.
    if (eventDisplay)
        while (XPending(eventDisplay) > 0)
        {
            XEvent event;
            XNextEvent(eventDisplay, &event);
            if (event.xany.window != handle)
                continue;
            switch (event.type)
            {
            case ClientMessage:
                takeCloseRequest(event);
                break;
            case DestroyNotify:
                result.closeRequested = true;
                break;
            case ConfigureNotify:
                window.windowMovedOrResized();
                break;
            default:
                applyVisibility(window, event, result);
                break;
            }
        }
    // The GL connection may be the one that made the window (which depends on the GL driver):
    // take only close requests from it and leave the driver's own events where they are.
    if (glDisplay && glDisplay != eventDisplay)
    {
        XEvent event;
        while (XCheckTypedWindowEvent(glDisplay, handle, ClientMessage, &event))
            takeCloseRequest(event);
    }
    return result;
}
