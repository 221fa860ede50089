#pragma once
// The render window's events on X11.

namespace Ogre
{
class RenderWindow;
}

// What the window's pending events said.
struct WindowEvents
{
    bool closeRequested = false; // the player asked to close the window, or it is gone
    bool stateChanged = false;   // shown, hidden or covered: the window's active and visible flags moved
};

// Takes every pending event of the window from its display connections and applies it to the
// window as OGRE's own event pump would: a new size, shown or hidden, covered or uncovered. The
// game pumps itself because OGRE's pump drops the window manager's close request
// (WM_DELETE_WINDOW) on this platform, and a request arriving between a look of the game's own and
// OGRE's pump would be lost. Call on the render thread.
WindowEvents pumpWindowEvents(Ogre::RenderWindow& window);
