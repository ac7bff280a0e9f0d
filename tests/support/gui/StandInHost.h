#pragma once

// Before the X11 headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <wx/window.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace hxtest {

// A stand-in plug-in host: its own X connection, as a host process has, and
// windows made the way a host makes its editor windows.
class StandInHost
{
public:
    StandInHost()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~StandInHost()
    {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
    StandInHost(StandInHost const&) = delete;
    StandInHost& operator=(StandInHost const&) = delete;

    // A title, when given, is stored before the window is mapped, as a host
    // names its window before showing it.
    Window makeWindow(Window parent, int x, int y, int width, int height, bool map = true, char const* title = nullptr)
    {
        Window w = XCreateSimpleWindow(display, parent, x, y, width, height, 0, 0, 0);
        if (title != nullptr) {
            XStoreName(display, w, title);
        }
        if (map) {
            XMapWindow(display, w);
        }
        XSync(display, False);
        return w;
    }
    Window makeTopLevel(int width, int height, char const* title = "host")
    {
        Window w = makeWindow(DefaultRootWindow(display), 0, 0, width, height);
        XStoreName(display, w, title);
        XSync(display, False);
        return w;
    }
    void setWindowType(Window w, char const* type)
    {
        Atom value = XInternAtom(display, type, False);
        XChangeProperty(display, w, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&value), 1);
        XSync(display, False);
    }
    void destroy(Window w)
    {
        XDestroyWindow(display, w);
        XSync(display, False);
    }
    // Whether the window still exists, as the host sees it.
    bool exists(Window w)
    {
        XSync(display, False);
        s_failed = false;
        XErrorHandler previous = XSetErrorHandler(recordError);
        XWindowAttributes attributes{};
        bool ok = XGetWindowAttributes(display, w, &attributes) != 0;
        XSync(display, False);
        XSetErrorHandler(previous);
        return ok && !s_failed;
    }
    // Whether the window is mapped and all its ancestors too.
    bool viewable(Window w)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    Window parentOf(Window w)
    {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, w, &root, &parent, &children, &count);
        if (children != nullptr) {
            XFree(children);
        }
        return parent;
    }
    // The pixel at (x, y) of the window as the X server shows it (children
    // included), as 0xRRGGBB.
    unsigned long pixel(Window w, int x, int y)
    {
        XSync(display, False);
        XImage* image = XGetImage(display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return 0xFFFFFFFFul;
        }
        unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFFul;
        XDestroyImage(image);
        return value;
    }

    Display* display;

private:
    static int recordError(Display*, XErrorEvent*)
    {
        s_failed = true;
        return 0;
    }
    static inline bool s_failed = false;
};

inline void* asNative(Window w)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(w));
}

// The X window the toolkit made for a window of its own, or None.
inline Window xidOf(wxWindow* window)
{
    if (window == nullptr || window->GetHandle() == nullptr) {
        return None;
    }
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    return gdkWindow != nullptr ? GDK_WINDOW_XID(gdkWindow) : None;
}

} // namespace hxtest
