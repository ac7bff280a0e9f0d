/*
 * Implements HostLoop on a bare Xlib connection opened at construction. openWindow creates
 * fixed-size top-level windows with a magenta background, whose ids the caller hands on. runFor is
 * the only place events are read: it drains pending events, calls the idle callback when its
 * period is due, and sleeps in poll on the connection's socket until the next idle or the
 * deadline. m_nextIdle persists across runFor calls, so idle keeps a steady rhythm from one call
 * to the next.
 */
#include "support/hosts/XlibHostLoop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>

namespace hxtest {

namespace {

constexpr unsigned long kHostColour = 0xFF00FF;
constexpr std::chrono::milliseconds kIdlePeriod(33);

// A host that keeps running on an X error of its own (a window another
// client destroyed), as hosts install: Xlib's default handler ends the
// process.
int reportError(Display* display, XErrorEvent* event)
{
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "xlib host: X error %s (request %d)\n", text, event->request_code);
    return 0;
}

} // namespace

XlibHostLoop::XlibHostLoop()
    : m_display(XOpenDisplay(nullptr))
    , m_nextIdle(std::chrono::steady_clock::now())
{
    // The handler is process-wide and is installed once, at construction.
    XSetErrorHandler(&reportError);
}

XlibHostLoop::~XlibHostLoop()
{
    if (m_display != nullptr) {
        XCloseDisplay(m_display);
    }
}

int XlibHostLoop::moduleFlags() const
{
    return RTLD_NOW | RTLD_LOCAL;
}

unsigned long XlibHostLoop::openWindow(int index, int width, int height)
{
    if (m_display == nullptr) {
        return 0;
    }
    int const screen = DefaultScreen(m_display);
    // Side by side, apart, inside a 1280 x 1024 screen; the others on top of
    // the first two.
    int const x = 20 + (index % 2) * 540;
    Window const window =
        XCreateSimpleWindow(m_display, RootWindow(m_display, screen), x, 20, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(m_display, screen), kHostColour);
    XSizeHints hints{};
    // Equal minimum and maximum sizes ask the window manager not to let the window be resized, so
    // the editor area keeps the size it was given.
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = 20;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints(m_display, window, &hints);
    XStoreName(m_display, window,
               index == 0   ? "xlib host: effect"
               : index == 1 ? "xlib host: second effect"
                            : "xlib host: further effect");
    // These events are only drained, in runFor.
    XSelectInput(m_display, window, ExposureMask | StructureNotifyMask);
    XMapWindow(m_display, window);
    XFlush(m_display);
    return window;
}

void XlibHostLoop::closeWindow(unsigned long area)
{
    if (m_display != nullptr && area != 0) {
        XDestroyWindow(m_display, area);
        XFlush(m_display);
    }
}

void XlibHostLoop::runFor(int milliseconds)
{
    if (m_display == nullptr) {
        return;
    }
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        while (XPending(m_display) > 0) {
            XEvent event;
            // The server fills exposed parts with the background colour; the
            // host draws nothing of its own.
            XNextEvent(m_display, &event);
        }
        auto const now = std::chrono::steady_clock::now();
        if (now >= m_nextIdle) {
            if (m_idle) {
                m_idle();
            }
            // Scheduled from now rather than from the missed due time, so a late loop never fires
            // several idles in a row.
            m_nextIdle = now + kIdlePeriod;
        }
        // Tested after the idle, so runFor(0) still sends an idle that is due.
        if (now >= deadline) {
            return;
        }
        auto const until = std::min(deadline, m_nextIdle);
        int const wait = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        pollfd connection = {ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, wait > 0 ? wait : 0);
    }
}

} // namespace hxtest
