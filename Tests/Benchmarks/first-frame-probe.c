/* Waits for the X screen to show its first picture that is not black and prints the seconds since
   the probe started ("none" when none came within the limit). modes-rate.sh starts it just before
   the game, so the figure is the time from the game's start to its first visible frame.
     first-frame-probe <limit seconds>
   A pixel counts as lit when one of its colour channels is above 24 of 255; a sparse grid of
   pixels is read (every 8th in each direction, a row at a time), enough for any screen the game
   draws. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now(void)
{
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return (double)time.tv_sec + (double)time.tv_nsec / 1e9;
}

static int rowIsLit(XImage* image)
{
    for (int x = 0; x < image->width; x += 8)
    {
        const unsigned long pixel = XGetPixel(image, x, 0);
        const unsigned long red = (pixel & image->red_mask) * 255 / image->red_mask;
        const unsigned long green = (pixel & image->green_mask) * 255 / image->green_mask;
        const unsigned long blue = (pixel & image->blue_mask) * 255 / image->blue_mask;
        if (red > 24 || green > 24 || blue > 24)
            return 1;
    }
    return 0;
}

/* Every 8th row is read on its own: a grab of the whole screen made the X server copy megabytes
   each time and held up the game's own requests (its first frame came about 0.3 s later). */
static int screenIsLit(Display* display, Window root, unsigned width, unsigned height)
{
    for (unsigned y = 0; y < height; y += 8)
    {
        XImage* image = XGetImage(display, root, 0, (int)y, width, 1, AllPlanes, ZPixmap);
        if (!image)
            continue;
        const int lit = rowIsLit(image);
        XDestroyImage(image);
        if (lit)
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    const double limit = argc > 1 ? atof(argv[1]) : 60.0;
    const double start = now();
    Display* display = XOpenDisplay(NULL);
    if (!display)
    {
        fprintf(stderr, "first-frame-probe: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    while (now() - start < limit)
    {
        if (screenIsLit(display, root, (unsigned)attributes.width, (unsigned)attributes.height))
        {
            printf("%.2f\n", now() - start);
            XCloseDisplay(display);
            return 0;
        }
        usleep(50000);
    }
    printf("none\n");
    XCloseDisplay(display);
    return 0;
}
