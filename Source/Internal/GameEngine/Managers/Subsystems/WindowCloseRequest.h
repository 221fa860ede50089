#pragma once
// The window manager's close request on X11.

namespace Ogre
{
class RenderWindow;
}

// OGRE's event pump drops the window manager's close request (WM_DELETE_WINDOW) on this
// platform, so the game takes it from the window's display connections itself. True when the
// player asked to close the window. Call on the render thread, before the event pump.
bool takeWindowCloseRequest(Ogre::RenderWindow& window);
