/*
 * Grabs a screen rectangle from the X root window over a fresh display connection. Each pixel is
 * copied into a wxImage of the rectangle's size.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hx::test {

wxImage screenPixels(wxRect screenRect)
{
    wxImage out(screenRect.width, screenRect.height);
    Display* display = XOpenDisplay(nullptr);
    // With no X display, the caller gets an image of the requested size that was never filled from
    // the screen.
    if (display == nullptr)
        return out;
    XImage* shot = XGetImage(display, DefaultRootWindow(display), screenRect.x, screenRect.y,
                             static_cast<unsigned>(screenRect.width), static_cast<unsigned>(screenRect.height),
                             AllPlanes, ZPixmap);
    if (shot != nullptr) {
        for (int y = 0; y < screenRect.height; ++y) {
            for (int x = 0; x < screenRect.width; ++x) {
                unsigned long const p = XGetPixel(shot, x, y);
                // A 24-bit TrueColor visual: 0xRRGGBB.
                out.SetRGB(x, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            }
        }
        // The grabbed image and the display connection are released on every path that opened
        // them.
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return out;
}

} // namespace hx::test
