#pragma once
// Aiming with the pointer. While it is on, the mouse's motion is read from the pointer's
// position in the game window, and the pointer is put back in the window's middle whenever it
// strays a quarter of the window from there: it never stops at the window's or the screen's
// edge, so the motion keeps coming however far the mouse goes, as a mouse read by its own
// device does. The play states turn it on (the mouse aims the ship); elsewhere the pointer is
// left where the player puts it. Logic thread only: the device capture applies it.

struct MouseReading;

class PointerAim
{
public:
    static void setOn(bool on);
    static bool isOn();
    // Replaces the reading's X and Y motion with the pointer's motion in the window since the
    // last call, and re-centres the pointer. Outside the window the reading is left as it is.
    static void apply(unsigned long window, MouseReading& mouse);
    // Ends the connection to the X server (made on the first apply).
    static void close();
};
